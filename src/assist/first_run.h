// The file set of a data home: on the first start (no main data file yet) the main data file and
// the label, task, variable, attachment and catalogue files a new installation starts from.
#pragma once

#include "assist/data_file.h"
#include "core/core.h"
#include "lang/labels.h"
#include "lang/tasks.h"
#include "lang/variables.h"

namespace orv {

class FirstRun {
public:
    FirstRun(Settings& settings, Core& core, Labels& labels, DataFile& data_file, Tasks& tasks,
             Variables& variables);

    // Makes sure the main Assistant's data file and the default files exist; marks a first run
    // when the data file was missing (AS).
    void AS();

    bool first_run = false;

private:
    Settings& settings_;
    Core& core_;
    Labels& labels_;
    DataFile& data_file_;
    Tasks& tasks_;
    Variables& variables_;
};

} // namespace orv
