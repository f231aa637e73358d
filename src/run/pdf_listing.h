// The run as one PDF document (--pdf): the PDF device's options drawn from
// the run's settings, the paper of the system's setting and the run date.
#pragma once

#include <string>

#include "output/pdf/pdf_device.h"

struct Settings;

// The device's options for the settings as prepare_run leaves them (held
// WIDTH and LENGTH, one column and five lines less than configured), the
// paper of PAPERSIZE or /etc/papersize, and today's run date. A paper name
// that is not known gives A4 and its name in *unknown_paper.
PdfOptions pdf_options(const Settings& set, std::string* unknown_paper);
