// The run as one PDF document (--pdf): the PDF device's options drawn from
// the run's settings, the paper of the system's setting and the run date.
#pragma once

#include <string>

#include "output/pdf/pdf_device.h"

struct Settings;

// The device's options for the settings as prepare_run leaves them (held
// WIDTH and LENGTH, one column and five lines less than configured), the
// paper of PAPERSIZE or /etc/papersize, and today's run date; two pages a
// sheet when the settings' PAGES or two_up (--2up) asks for it. A paper
// name that is not known gives A4 and its name in *unknown_paper.
PdfOptions pdf_options(const Settings& set, bool two_up, std::string* unknown_paper);
