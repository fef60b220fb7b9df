// SPDX-License-Identifier: GPL-3.0-or-later
// The six read buttons: one read exchange each, then the report in one box.
#include "app/toolkit/prompts.h"
#include "app/window/compressor_window.h"
#include "dsp/reports.h"

namespace varnholt::ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The word count and the block length are shown before the report.
void CompressorWindow::OnReadGains() {
  const std::int32_t words = link_.RequestReply(CmdReadGains);
  prompts_.Message(QString::number(words));
  const Reply reply = link_.FetchReply(words);
  ShowStatusAfter(reply.outcome, false);
  prompts_.Message(QString::number(BlockLength(words, ReplyBlocks(CmdReadGains))));
  prompts_.Report(Text(GainReport(reply)));
}

// The other five: the report of the read `code`.
void CompressorWindow::OnRead(std::int32_t code) {
  const Reply reply = link_.Read(code);
  ShowStatusAfter(reply.outcome, false);
  prompts_.Report(Text(ReportText(code, reply, {samplingRate_, kneeCalibration_})));
}

}  // namespace varnholt::ui
