// The six read buttons: one read exchange each, then the report in one box.
#include "app/toolkit/prompts.h"
#include "app/window/darizuro.h"
#include "dsp/reports.h"

namespace varnholt::ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The word count and the block length are shown before the report.
void TDarizURO::Button1Click() {
  const std::int32_t words = link_.RequestReply(CmdReadGains);
  prompts_.Message(QString::number(words));
  const Reply reply = link_.FetchReply(words);
  prompts_.Message(QString::number(BlockLength(words, 4)));
  prompts_.Report(Text(GainReport(reply)));
}

void TDarizURO::Button5Click() { prompts_.Report(Text(GainReport(link_.Read(CmdReadTxFunction)))); }

void TDarizURO::Button6Click() {
  prompts_.Report(Text(TxInUseReport(link_.Read(CmdReadTxInUse), samplingRate_)));
}

void TDarizURO::Button7Click() { prompts_.Report(Text(KneeReport(link_.Read(CmdReadKnees)))); }

void TDarizURO::Button8Click() {
  prompts_.Report(
      Text(InputMagnitudeReport(link_.Read(CmdReadInputMagnitudes), samplingRate_, kneeCalibration_)));
}

void TDarizURO::Button9Click() {
  prompts_.Report(Text(AttackReleaseReport(link_.Read(CmdReadAttackRelease))));
}

}  // namespace varnholt::ui
