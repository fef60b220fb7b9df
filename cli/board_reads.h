// SPDX-License-Identifier: GPL-3.0-or-later
// The six reads of the board as `varnholt read` names them, and their replies
// as text (the window's report), CSV and JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/dsp_link.h"
#include "dsp/report_numbers.h"

namespace varnholt::cli {

// One column of a read's numbers: block `block` (from 1) of the reply, for `ear`.
struct ReadColumn {
  Ear ear;
  std::string_view key;  // "high_db"; the CSV header puts the ear in front: "left_high_db"
  int block;
};

struct BoardRead {
  std::string_view name;  // "gains"
  std::int32_t code;      // the read command
  std::string_view entry; // what an entry is: "band" or "bin"
  bool frequencies;       // entries are bins, each with its frequency
  bool calibrated;        // the levels have the knee calibration taken off
  std::vector<ReadColumn> columns;
};

// Every read, in the order of the window's buttons.
const std::vector<BoardRead>& BoardReads();
// The names, for the usage text: "gains, tx-function, ...".
std::string BoardReadNames();
// The read of that name, or nullptr.
const BoardRead* FindBoardRead(std::string_view name);

// A level in dB to two decimals, as the numbers for scripts give it.
double RoundedDb(double level);

// The window's report text with each CR turned into LF, and a final LF when
// the report has text and does not end with a line end.
std::string ReadText(const BoardRead& read, const Reply& reply, const ReportInputs& inputs);

// The numbers of the report: one row per entry (its number, the frequency in
// Hz for bins, then a level in dB per column, RoundedDb), after a header row,
// or for attack-release one row "attack,release". A value the report shows as
// "Error" or "+Inf" is an empty field (CSV) or null (JSON). A NaN word fails
// as the report does (OperationError).
std::string ReadCsv(const BoardRead& read, const Reply& reply, const ReportInputs& inputs);
// {"frequency_hz":[...],"left":{"high_db":[...],...},"right":{...}} on one
// line; attack-release gives {"attack":1,"release":5}.
std::string ReadJson(const BoardRead& read, const Reply& reply, const ReportInputs& inputs);

}  // namespace varnholt::cli
