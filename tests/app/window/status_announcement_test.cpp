// SPDX-License-Identifier: GPL-3.0-or-later
// The status text as a screen reader gets it: the label is named by its text
// ("Status" is its description) and a new text is announced as a name change.
// Run on X with the accessibility bus up (with_accessibility_bus.sh), so that
// Qt's accessibility is active as it is for a user with a screen reader.
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "tests/app/window/window_fixture.h"

using namespace varnholt::ui;

namespace {

// The objects whose accessible name changed, as assistive technology is told.
QList<QObject*> namesChanged;
void NoteNameChanges(QAccessibleEvent* event) {
  if (event->type() == QAccessible::NameChanged) namesChanged << event->object();
}

}  // namespace

class StatusAnnouncementTest : public QObject {
  Q_OBJECT

 private slots:
  void theStatusIsReadOutByItsTextAndAnnouncedWhenItChanges() {
    WindowFixture fixture;
    auto* status = fixture.Find<QLabel>("statusLabel");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(status);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), QString());
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Status"));

    namesChanged.clear();
    QAccessible::installUpdateHandler(NoteNameChanges);
    QTest::mouseClick(fixture.Find<QPushButton>("programButton"), Qt::LeftButton);
    QAccessible::installUpdateHandler(nullptr);
    QVERIFY(status->text().startsWith(QStringLiteral("DSP Programmed...")));
    QCOMPARE(accessible->text(QAccessible::Name), status->text());
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Status"));
    QCOMPARE(namesChanged.count(status), 1);
  }
};

QTEST_MAIN(StatusAnnouncementTest)
#include "status_announcement_test.moc"
