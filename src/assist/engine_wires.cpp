#include "assist/engine_wires.h"

#include "assist/engine.h"

namespace orv {

void SettingsWire::SCFG() {
    engine_.data_file.SCFG();
}

void SettingsWire::RCFG() {
    engine_.data_file.RCFG();
}

} // namespace orv
