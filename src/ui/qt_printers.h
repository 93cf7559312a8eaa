// The system's default printer (CUPS on Linux), found through Qt's print support.
#pragma once

#include "core/printers.h"

namespace orv::ui {

class QtPrinters final : public Printers {
public:
    std::unique_ptr<PrintJob> default_printer_job(const QString& title) override;
};

} // namespace orv::ui
