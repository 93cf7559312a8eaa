/*
 * Lays out the transcript of a sent message once and tries two ways to deliver it: the default
 * printer, then a PDF in the home's create folder. Both ways draw through the same routine, so the
 * pages follow the same wrapping rules. A single flag records whether either worked; it decides
 * between counting the transcript in the settings and reporting the failure. Standard exceptions
 * raised on the way become the reason in that report instead of reaching the send step.
 */
#include "assist/transcripts.h"

#include "core/clock.h"
#include "mail/transcript_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <exception>

namespace orv {

bool Transcripts::draw_lines(QPagedPaintDevice& device, const QStringList& lines) {
    QPainter p;
    if (!p.begin(&device)) return false;
    // The sample has capitals and descenders, and 4 units are added as spacing. This is also the
    // least height of a row, so an empty line still takes up room.
    const int line_height = p.fontMetrics().boundingRect(QStringLiteral("XxYy")).height() + 4;
    const int width = device.width();
    const int height = device.height();
    int y = 0;
    for (const QString& line : lines) {
        // A long body line would run off the paper: it wraps, and a full page starts the next.
        const QRect need = p.boundingRect(QRect(0, 0, width, height), Qt::TextWordWrap, line);
        const int h = std::max(line_height, need.height() + 4);
        // With a page height of 1000, y at 980 and a row of 49, the sum of 1029 starts a new page
        // and the row goes to its top. The test for y above 0 keeps a row taller than the page
        // from leaving a blank page before it.
        if (y > 0 && y + h > height) {
            device.newPage();
            y = 0;
        }
        p.drawText(QRect(0, y, width, h), Qt::TextWordWrap, line);
        y += h;
    }
    // Ended by hand because the painter's destructor could not pass on whether finishing worked.
    return p.end();
}

QString Transcripts::pdf_path(int msg_id) const {
    return core_.home.file(QStringLiteral("create/%1_transcript.pdf").arg(msg_id));
}

bool Transcripts::write_pdf(const QString& path, const QStringList& lines, QString& why) const {
    // A home made by hand may lack the folder; the program's other folders are its own.
    QDir().mkpath(QFileInfo(path).path());
    // Writes to a temporary file that replaces the target only on commit, so an earlier PDF
    // survives a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
        return false;
    }
    {
        // The inner block destroys the PDF writer before the commit, so nothing is still writing
        // to the file by then.
        QPdfWriter pdf(&file);
        pdf.setTitle(kTranscriptTitle);
        pdf.setCreator(QStringLiteral("Orvane Assist"));
        if (!draw_lines(pdf, lines)) {
            why = QStringLiteral("the page could not be drawn");
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
}

void Transcripts::print_transcript(const OutMsg& entry, const OutgoingMessage& sent,
                                   MailSender& sender) {
    Core& c = core_;
    const QString id = QString::number(entry.msgID);
    QString why;
    bool done = false;
    try {
        const QStringList lines =
            transcript_lines(c.settings, entry, sent, sender, c.home.path(), clock::now());
        // Fonts and pages need the graphical side of Qt; a run that has none cannot draw.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            why = QStringLiteral("this run has no graphical session to lay out a page");
        } else {
            // No job means no default printer, which is no failure: nothing is warned and the PDF
            // is written instead.
            if (std::unique_ptr<PrintJob> job =
                    c.ui->printers().default_printer_job(kTranscriptTitle)) {
                QString refused;
                // The job is asked to finish only after the drawing worked. If the drawing failed,
                // the reason is still empty and a general one is filled in below.
                if (draw_lines(job->device(), lines) && job->finished(refused)) {
                    done = true;
                    c.logs.dial_text.add(QStringLiteral("Transcript printed: ID#") + id);
                } else {
                    if (refused.isEmpty())
                        refused = QStringLiteral("the printer could not be drawn on");
                    const QString line =
                        QStringLiteral("Warning: Could not print the transcript of ID#%1: %2 - "
                                       "it is saved as a file instead [TR1]")
                            .arg(id, refused);
                    c.warn(line);
                    c.trace(line);
                }
            }
            // Reached both without a printer and after a refused job.
            if (!done) {
                const QString path = pdf_path(entry.msgID);
                if (write_pdf(path, lines, why)) {
                    done = true;
                    c.logs.dial_text.add(QStringLiteral("Transcript saved as ") + path);
                }
            }
        }
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    if (!done) {
        const QString line =
            QStringLiteral("Error: Could not print or save the transcript of ID#%1: %2 [TR2]")
                .arg(id, why);
        c.handled_failure(QStringLiteral("The transcript of message ID %1 could not be printed or "
                                         "saved (%2). The message itself has been sent.")
                              .arg(id, why),
                          line, line);
        return;
    }
    // Counts once per transcript, printed or saved; a failed one has returned above.
    c.store.change([](Settings& s) { count_up(s.transcount); });
}

} // namespace orv
