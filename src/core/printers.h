// The desktop's printers, as the engine reaches them through the UiPort: the window's side uses
// the system's default printer; a run without a window has none.
#pragma once

#include <QString>

#include <memory>

class QPagedPaintDevice;

namespace orv {

// One job on a printer: draw on its device, then end it.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice& device() = 0;
    // After the painting has ended: false, with the reason, when the printer refused the job.
    virtual bool finished(QString& why) = 0;
};

class Printers {
public:
    virtual ~Printers() = default;
    // A job on the default printer with that document title; null when there is no printer.
    virtual std::unique_ptr<PrintJob> default_printer_job(const QString& title) = 0;
};

// No printer at all.
class NoPrinters final : public Printers {
public:
    std::unique_ptr<PrintJob> default_printer_job(const QString&) override { return nullptr; }
};

} // namespace orv
