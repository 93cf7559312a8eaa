/*
 * Makes a print job for the system's default printer, which the caller owns, or returns nullptr
 * when there is no such printer.
 */
#include "ui/qt_printers.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace orv::ui {

namespace {

class QtPrintJob final : public PrintJob {
public:
    QtPrintJob(const QPrinterInfo& info, const QString& title)
        : printer_(info, QPrinter::HighResolution) {
        printer_.setDocName(title);
    }
    QPagedPaintDevice& device() override { return printer_; }
    bool finished(QString& why) override {
        // Any state but Error and Aborted counts as success, a job still active included; `why` is
        // written only on failure.
        if (printer_.printerState() != QPrinter::Error &&
            printer_.printerState() != QPrinter::Aborted)
            return true;
        why = QStringLiteral("the printer %1 did not take the job").arg(printer_.printerName());
        return false;
    }

private:
    QPrinter printer_;
};

} // namespace

std::unique_ptr<PrintJob> QtPrinters::default_printer_job(const QString& title) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QtPrintJob>(info, title);
}

} // namespace orv::ui
