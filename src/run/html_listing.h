// The run as one HTML document (--html): the HTML device's options drawn
// from the run's settings, the paper of the system's setting, and a title
// made from the files the command line names.
#pragma once

#include <string>
#include <vector>

#include "output/html/html_device.h"
#include "platform/wildcard.h"

struct Settings;

// The device's options for the settings as prepare_run leaves them (held
// WIDTH and LENGTH, one column and five lines less than configured), the
// paper of PAPERSIZE or /etc/papersize (an unknown name gives A4 and its
// name in *unknown_paper), and the title: the names the listings of the
// file arguments show, the first three of them and how many more.
HtmlOptions html_options(const Settings& set, const std::vector<CommandArgument>& args, std::string* unknown_paper);
