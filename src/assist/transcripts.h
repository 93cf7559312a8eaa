// Transcripts of the e-mails sent for OutMsgs that asked for one (the print command): laid out by
// the mail layer, drawn here on the default printer, or written as a PDF in create/ where there is
// no printer (or it refused the job). A transcript that fails is reported and never stops the
// send step: the reply has gone already.
#pragma once

#include "core/core.h"
#include "mail/mail_ports.h"

#include <QStringList>

class QPagedPaintDevice;

namespace orv {

class Transcripts final : public TranscriptPrinter {
public:
    explicit Transcripts(Core& core) : core_(core) {}

    void print_transcript(const OutMsg& entry, const OutgoingMessage& sent,
                          MailSender& sender) override;

    // The lines one under the other from the top left, wrapped at the page's width, on as many
    // pages as they take. False when nothing could be drawn on the device.
    static bool draw_lines(QPagedPaintDevice& device, const QStringList& lines);
    // Where the PDF of the entry with that message ID goes.
    QString pdf_path(int msg_id) const;

private:
    // False, with the reason, when the file could not be written; nothing is left half-written.
    bool write_pdf(const QString& path, const QStringList& lines, QString& why) const;

    Core& core_;
};

} // namespace orv
