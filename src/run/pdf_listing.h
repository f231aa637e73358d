// The run as one PDF document (--pdf): the PDF device's options drawn from
// the run's settings, the paper of the system's setting and the run date.
#pragma once

#include <string>
#include <vector>

#include "output/pdf/pdf_device.h"
#include "platform/clock.h"

struct Settings;

// The latest year a PDF's date may have: its dates have four digits.
constexpr int kPdfLatestYear = 9999;

// The device's options for the settings as prepare_run leaves them (held
// WIDTH and LENGTH, one column and five lines less than configured), the
// paper of PAPERSIZE or /etc/papersize, a subject naming the switches of
// the command line (as typed, in order) and the dialect, and the run's
// instant: SOURCE_DATE_EPOCH's when it is used, the clock's when it is not
// set, none when it is set but cannot be used (the listing's warning says
// why), so that the clock's time never stands in for the instant asked
// for; the clock is the run's (null: the system's); two pages a sheet
// when the settings' PAGES or two_up (--2up) asks for it. A paper name
// that is not known gives A4 and its name in *unknown_paper.
PdfOptions pdf_options(const Settings& set, bool two_up, const std::vector<std::string>& switches, ClockReading clock,
                       std::string* unknown_paper);

// The subject: "Switches: -H -G. Dialect: MODERN." ("Switches: none." when
// there were none), the switches shown in caret notation and cut at 200
// characters.
std::string pdf_subject(const std::vector<std::string>& switches, const Settings& set);
