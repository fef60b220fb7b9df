// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/toolkit/qt_prompts.h"
#include "app/toolkit/report_dialog.h"

using namespace varnholt::ui;

namespace {

// Runs inspect on the next modal box or dialog once it is open; inspect closes it.
void WhenModalOpens(std::function<void(QWidget*)> inspect) {
  // The prompts block in an event loop of their own, so the inspector must be armed before the
  // call and run from inside that loop, which a timer does. It polls until a modal widget appears,
  // so arm it once for each prompt.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  // The callback is captured by value because this function returns long before the timer fires.
  QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
      return;
    }
    // Stopping comes before the inspection: the callback may run events while it closes the box,
    // and a live timer could then call it again.
    timer->stop();
    // The timer is still emitting its signal, so deletion has to wait for the event loop; an
    // immediate delete would destroy the running lambda.
    timer->deleteLater();
    inspect(modal);
  });
  timer->start();
}

// Copies of what the box showed, since the box may be gone once the prompt returns. NoIcon is both
// the default and the expected icon of a plain message, so it is the other fields that show
// whether a box was really read.
struct BoxSeen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  int buttons = 0;
  bool okOnly = false;
  bool modal = false;
  int lines = 0;  // text lines the box's label takes
};

BoxSeen CloseBox(QWidget* modal) {
  BoxSeen seen;
  auto* box = qobject_cast<QMessageBox*>(modal);
  if (box == nullptr) {
    // An unexpected modal widget is closed as well, or the blocking prompt would not return and
    // the test would hang. The caller then sees default values and fails.
    modal->close();
    return seen;
  }
  seen.icon = box->icon();
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.buttons = box->buttons().size();
  seen.okOnly = box->standardButtons() == QMessageBox::Ok;
  seen.modal = box->isModal();
  // This is the object name Qt gives the text label inside its own message box, so the lookup
  // depends on Qt's internals.
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  // Dividing the wanted height by the line spacing and rounding absorbs small margins: 31 pixels
  // at a spacing of 15 is 2.07 and counts as 2 lines.
  seen.lines = qRound(double(label->sizeHint().height()) / QFontMetrics(label->font()).lineSpacing());
  // The click ends the modal loop, so it comes after all the reads.
  box->button(QMessageBox::Ok)->click();
  return seen;
}

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt finds the user's settings folder here (on first use, so before any dialog).
  void initTestCase() {
    QVERIFY(configHome_.isValid());
    // The environment takes bytes, so the path is encoded the way file names are.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
  }

  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  void messageIsPlainBoxWithOneOk() {
    QtPrompts prompts(window_.get());
    BoxSeen seen;
    // Capturing by reference works because the prompt blocks until the box is closed, while seen
    // is still in scope.
    WhenModalOpens([&](QWidget* modal) { seen = CloseBox(modal); });
    prompts.Message(QStringLiteral("Version 2.1\rBuild 7"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.title, QStringLiteral("prompts_test"));
    QCOMPARE(seen.text, QStringLiteral("Version 2.1\rBuild 7"));
    QCOMPARE(seen.lines, 2);  // the lone CR breaks the line
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.okOnly);
    QVERIFY(seen.modal);
  }

  void errorBoxHasErrorIconAndFullStop() {
    QtPrompts prompts(window_.get());
    BoxSeen seen;
    WhenModalOpens([&](QWidget* modal) { seen = CloseBox(modal); });
    prompts.Error(QStringLiteral("Floating point overflow"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, QStringLiteral("prompts_test"));
    QCOMPARE(seen.text, QStringLiteral("Floating point overflow."));
    QVERIFY(seen.okOnly);
  }

  void reportShowsLinesInFixedPitchWithOneOk() {
    QtPrompts prompts(window_.get());
    QString shown;
    QString title;
    bool fixedPitch = false;
    int buttons = 0;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<ReportDialog*>(modal);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      const auto* view = dialog->findChild<QPlainTextEdit*>();
      shown = view->toPlainText();
      const QFontMetrics metrics(view->font());
      // Both strings have eight characters, narrow ones in the first and wide ones in the second,
      // so their widths match when the font gives all of them the same advance.
      fixedPitch = metrics.horizontalAdvance(QStringLiteral("iiii1111")) ==
                   metrics.horizontalAdvance(QStringLiteral("MMMM----"));
      QVERIFY(view->isReadOnly());
      const auto* box = dialog->findChild<QDialogButtonBox*>();
      buttons = box->buttons().size();
      // Reading the view and counting buttons must be done by now, as this closes the dialog and
      // lets Report return.
      box->button(QDialogButtonBox::Ok)->click();
    });
    prompts.Report(QStringLiteral("Attack Time: 1\rRelease Time: 5"));
    QCOMPARE(shown, QStringLiteral("Attack Time: 1\nRelease Time: 5"));
    QCOMPARE(title, QStringLiteral("prompts_test"));
    QVERIFY(fixedPitch);
    QCOMPARE(buttons, 1);
  }

  void reportDisplayTextTurnsEveryLineEndIntoALineFeed() {
    // A lone carriage return makes one line feed, so two in a row make two and keep the blank
    // line.
    QCOMPARE(ReportDisplayText(QStringLiteral("HIGH VALUES: \r  1\r\r")),
             QStringLiteral("HIGH VALUES: \n  1\n\n"));
    // A CR LF pair counts as one line end. Turning single carriage returns into line feeds first
    // would give two here.
    QCOMPARE(ReportDisplayText(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\nb\nc"));
  }

  void reportFitsItsTextAndStaysOnScreenWithLongText() {
    QString lines;
    for (int i = 1; i <= 16; ++i) {
      // Each line pairs entry i with entry i + 16, right-aligned to 4 places, and ends in a lone
      // carriage return: 1 beside 17, up to 16 beside 32.
      lines += QStringLiteral("%1      2.000000      6.02         %2      0.500000     -6.02\r")
                   .arg(i, 4).arg(i + 16, 4);
    }
    ReportDialog fitting(lines, window_.get());
    fitting.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fitting));
    const QSize room = fitting.screen()->availableSize();
    const auto* fittingView = fitting.findChild<QPlainTextEdit*>();
    // Scroll bar visibility can settle a little after the window is exposed, so this check
    // retries; the ones below can then test at once.
    QTRY_VERIFY(!fittingView->horizontalScrollBar()->isVisible());
    QVERIFY(!fittingView->verticalScrollBar()->isVisible());
    QVERIFY(fitting.height() < room.height());

    QString words;
    for (int i = 0; i < 10000; ++i) {
      // Odd entries end in a carriage return and even ones in a space, so two entries share a
      // line.
      words += QStringLiteral("%1     0.500000     -6.02 %2").arg(i % 64, 4).arg(QChar(i % 2 ? '\r' : ' '));
    }
    ReportDialog large(words, window_.get());
    large.show();
    QVERIFY(large.width() <= room.width());
    QVERIFY(large.height() <= room.height());
    const auto* largeView = large.findChild<QPlainTextEdit*>();
    // A maximum above 0 means that part of the text lies outside the view and can be reached by
    // scrolling.
    QVERIFY(largeView->verticalScrollBar()->maximum() > 0);
    // 10000 entries hold 5000 line ends, and the last entry ends in one, so an empty final block
    // makes 5001.
    QCOMPARE(largeView->blockCount(), 5001);
  }

  void saveDialogSettingsAndNoOverwriteQuestion() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The file has the name the dialog is expected to propose, so accepting without typing picks a
    // file that exists.
    QFile existing(folder.filePath(QStringLiteral("TEMP.HAC")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QtPrompts prompts(window_.get());
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
      // A native dialog is not a Qt widget the inspector could find and drive, so these tests
      // depend on Qt's own dialog.
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
      QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.HAC")});
      QCOMPARE(dialog->defaultSuffix(), QStringLiteral("HAC"));
      QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
      // QFileDialog makes accept protected, while it is public in QDialog. The call is virtual, so
      // the file dialog's own checks still run.
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    });
    const std::optional<QString> chosen = prompts.SaveFileName(folder.path());
    QVERIFY(chosen.has_value());
    QCOMPARE(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(existing).absoluteFilePath());
  }

  void saveDialogAddsTheDefaultSuffix() {
    QTemporaryDir folder;
    QtPrompts prompts(window_.get());
    WhenModalOpens([](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      // This is Qt's internal object name for the name field of its own file dialog.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name != nullptr);
      name->setText(QStringLiteral("LEFTFIT"));  // as typed by the operator
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    });
    const std::optional<QString> chosen = prompts.SaveFileName(folder.path());
    QVERIFY(chosen.has_value());
    // The typed name has no extension, so the default suffix HAC is appended.
    QCOMPARE(QFileInfo(*chosen).fileName(), QStringLiteral("LEFTFIT.HAC"));
  }

  void openDialogOffersAMissingFile() {
    QTemporaryDir folder;
    QtPrompts prompts(window_.get());
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
      // AnyFile lets the dialog accept a name that does not exist; ExistingFile would refuse it
      // and stay open.
      QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.HAC")});
      QVERIFY(dialog->defaultSuffix().isEmpty());
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    });
    const std::optional<QString> chosen = prompts.OpenFileName(folder.path());
    QVERIFY(chosen.has_value());
    // The folder is empty and nothing is typed, so the result is the proposed name. It comes back
    // unchanged although it does not match the filter, and no suffix is added.
    QCOMPARE(QFileInfo(*chosen).absoluteFilePath(),
             QFileInfo(folder.filePath(QStringLiteral("TEMP.HAF"))).absoluteFilePath());
  }

  // Folder history, sidebar and view stay in memory: nothing is written to
  // the user's configuration folder, whether a dialog is accepted or not.
  void dialogsStoreNothing() {
    QTemporaryDir folder;
    QtPrompts prompts(window_.get());
    WhenModalOpens([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    QVERIFY(prompts.SaveFileName(folder.path()).has_value());
    // An inspector runs for one dialog and is then gone, so the second prompt needs its own.
    WhenModalOpens([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!prompts.OpenFileName(folder.path()).has_value());
    // Lets pending events run first, so that a delayed write would show up in the listing.
    QCoreApplication::processEvents();
    // Hidden entries are included because settings may be stored under dot names. The folder is
    // shared by the whole run, so files left by earlier dialogs would show up too.
    QCOMPARE(QDir(configHome_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
  }

  void cancelGivesNoFile_data() {
    QTest::addColumn<bool>("saving");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
  }
  void cancelGivesNoFile() {
    QFETCH(bool, saving);
    QTemporaryDir folder;
    QtPrompts prompts(window_.get());
    // Rejecting must give an empty optional, which callers can tell apart from a chosen path.
    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    const std::optional<QString> chosen =
        saving ? prompts.SaveFileName(folder.path()) : prompts.OpenFileName(folder.path());
    QVERIFY(!chosen.has_value());
  }

 private:
  // Lives as long as the test object, unlike the window, which is replaced for each test; its
  // directory is removed on destruction.
  QTemporaryDir configHome_;
  std::unique_ptr<QWidget> window_;
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
