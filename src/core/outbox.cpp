/*
 * Queues outgoing messages in entries_ and mirrors them in journal_. QMAIL() builds an entry from
 * a work state and append() takes a finished one; both go through keep(), which turns a FileError
 * into log lines. Code that edits an entry in place must call save_entry() afterwards, and DRW()
 * ends an entry. Positions can change when entries are removed, while an OutboxId stays with its
 * entry for the run.
 */
#include "core/outbox.h"

#include "core/clock.h"
#include "core/text.h"

#include <stdexcept>

namespace orv {

namespace {

// Both sides are trimmed and compared without regard to case; a blank recipient or an unset
// address never matches.
bool to_owner(const Settings& s, const QString& to) {
    const QString t = to.trimmed();
    if (t.isEmpty()) return false;
    for (const QString* a : {&s.me_mobile, &s.me_email, &s.me_fwd, &s.me_sms})
        if (!a->isEmpty() && t.compare(a->trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

int Outbox::GNID() {
    bool ok = false;
    const int current = core_.settings.file_val.trimmed().toInt(&ok);
    // Thrown before anything is stored, so a bad file_val stays as it was.
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value")
                                        .arg(core_.settings.file_val)
                                        .toStdString());
    const int next = current + 1;
    core_.store.change([next](Settings& s) { s.file_val = QString::number(next); });
    core_.trace(QStringLiteral("GNID --> SCFG"));
    core_.store.keep_message_id();
    core_.trace(QStringLiteral("GNID <-- SCFG"));
    return next;
}

void Outbox::QMAIL(WorkState& ws, OutStatus status) {
    emit core_.window.status_text_changed(QStringLiteral("formatting reply"));

    OutStatus st = status == OutStatus::None ? OutStatus::Send : status;
    if (ws.hold_flag) st = OutStatus::Hold;

    // One reading of the clock serves both date and time, so the two cannot fall on either side of
    // midnight.
    const QDateTime now = clock::now();
    OutMsg m;
    m.id = next_id();
    m.msgID = ws.msg_id;
    m.status = st;
    m.sendwhen = ws.sendwhen;
    m.dated = clock::short_date(now) + QStringLiteral(" @ ") + clock::long_time(now);
    m.msgto = ws.msgto;
    m.reject_addr = ws.reject_addr;
    m.sms_to = ws.sms_to;
    m.fax_to = ws.fax_to;
    m.sms_text = ws.sms_text;
    m.print_flag = ws.print_flag ? -1 : 0;
    m.msgfrom = core_.settings.me_email;
    m.cc = ws.cc;
    m.bcc = ws.bcc;
    m.fwd = ws.fwd;
    m.subj = ws.subj;
    m.body = list_text(ws.test_reply);
    m.cmd_text = ws.cmd_text;
    m.text_kind = ws.text_kind;
    m.attach = ws.attach_text();
    m.errors = ws.errors;
    m.assistant = core_.settings.agent_name;
    m.source = source_;
    // A system command's answer to the owner is the program's own mail, not the owner's.
    m.automatic = ws.system_msg && to_owner(core_.settings, ws.msgto);
    entries_.append(m);
    // The list's own element is passed, not m: the journal writes the record number into
    // journal_file, and saved() reads it from the element.
    keep(entries_.last(), "QM2");

    // m.errors has its copy by now. Clearing before the archive step leaves only an archive
    // failure in ws.errors for the caller.
    ws.errors.clear();

    if (core_.settings.support_archive) write_archive(entries_.last(), ws.errors);
}

void Outbox::write_archive(const OutMsg& m, QString& problems) {
    const QString path = core_.home.file(QStringLiteral("create/%1_messagetext.txt").arg(m.msgID));
    QStringList lines = split_lines(m.body);
    lines << QStringLiteral("Sent to: ") + m.msgto << QStringLiteral("On: ") + clock::date_now()
          << QStringLiteral("At: ") + clock::time_now()
          << QStringLiteral("attachements: ") + m.attach << QString();
    try {
        write_lines(path, lines);
    } catch (const FileError&) {
        const QString line =
            QStringLiteral("File error: Could not create archive [%1] [QM1]").arg(path);
        core_.handled_failure(QStringLiteral("File error: Could not create [%1] [QM1]").arg(path),
                              line, line);
        report_problem(
            problems, QStringLiteral("System Error"),
            QStringLiteral("Warning - could not save archive file: [%1]. This is a SERIOUS "
                           "error, please check the computer your Agent is running on ASAP!")
                .arg(path));
    }
}

// Goes by msgID, the stored message number, not by OutboxId. Surrounding blanks are ignored, so "
// 42 " finds 42; text that is no whole number gives -1.
int Outbox::FindOutMsg(const QString& id) const {
    if (id.isEmpty() || id == QStringLiteral(" ") || entries_.isEmpty()) return -1;
    bool ok = false;
    const int wanted = id.trimmed().toInt(&ok);
    if (!ok) return -1;
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].msgID == wanted) return i;
    return -1;
}

void Outbox::DRW(int index) {
    if (index < 0 || index >= entries_.size()) {
        const QString n = QString::number(index);
        core_.ui->show_message(
            UiPort::Box::Error,
            QStringLiteral("System Error - [DRW][%1], please contact tech support").arg(n));
        core_.warn(QStringLiteral("System Error: Array bounds [DRW_e1]"));
        core_.trace(QStringLiteral("System Error: Array bounds [%1] [DRW_e1]").arg(n));
        return;
    }
    OutMsg& m = entries_[index];
    // A failed removal is only reported: the entry leaves the list all the same, but its record is
    // still in the journal and can come back at the next start.
    try {
        journal_.remove(m);
    } catch (const FileError& e) {
        const QString line =
            QStringLiteral("Error: Could not remove message %1 from the outbox on disk: %2 [QM4]")
                .arg(m.msgID)
                .arg(QString::fromLocal8Bit(e.what()));
        core_.warn(line);
        core_.trace(line);
    }
    // None marks a blanked entry; pending(), unsaved(), keep() and the trimming below go by it. id
    // and msgID are left as they are.
    m.status = OutStatus::None;
    for (QString* f : {&m.sendwhen, &m.msgto, &m.msgfrom, &m.cc, &m.bcc, &m.fwd, &m.subj, &m.attach,
                       &m.body, &m.statusmsg, &m.errors, &m.cmd_text, &m.undelivered})
        f->clear();
    // Of live entries 0 to 3, DRW(1) blanks entry 1 and DRW(3) cuts off entry 3. DRW(2) then
    // removes entry 2 and the blank before it, leaving entry 0.
    if (index != entries_.size() - 1) return;
    entries_.removeLast();
    // Blanked entries that are now last go too: left in place, each pass would cut off only one
    // of them and the outbox would grow with every message ever sent.
    while (!entries_.isEmpty() && entries_.last().status == OutStatus::None)
        entries_.removeLast();
}

bool Outbox::keep(OutMsg& m, const char* code) {
    try {
        if (m.status == OutStatus::None)
            journal_.remove(m);
        else
            journal_.write(m);
        return true;
    } catch (const FileError& e) {
        // The last two texts go into one arg() call, so a percent sign and digit inside the error
        // text are not taken for a placeholder.
        const QString line =
            QStringLiteral("Error: Could not keep message %1 in the outbox on disk: %2 [%3]")
                .arg(m.msgID)
                .arg(QString::fromLocal8Bit(e.what()), QLatin1String(code));
        core_.warn(line);
        core_.trace(line);
        core_.logs.save_debug_trace();
        return false;
    }
}

void Outbox::flush() {
    try {
        journal_.flush();
    } catch (const FileError& e) {
        const QString line = QStringLiteral("Error: Could not write the outbox to disk: %1 [QM2]")
                                 .arg(QString::fromLocal8Bit(e.what()));
        core_.warn(line);
        core_.trace(line);
        core_.logs.save_debug_trace();
    }
}

void Outbox::end_batch() {
    flush();
    journal_.set_deferred(false);
}

void Outbox::save_entry(int index) {
    if (index < 0 || index >= entries_.size()) return;
    keep(entries_[index], "QM4");
}

// journal_file is the entry's record number, set by a write and cleared by a removal. Within a
// batch it is set before the flush, so saved then means written, not yet forced to disk.
bool Outbox::saved(int index) const {
    return index >= 0 && index < entries_.size() && !entries_[index].journal_file.isEmpty();
}

int Outbox::drop_unsaved_from(int first) {
    int dropped = 0;
    // Backwards, so a removal shifts only entries already checked. With first 2 and entries 2 and
    // 4 of five unsaved, 4 goes, then 2, and the old entry 3 ends at index 2.
    for (int i = entries_.size() - 1; i >= std::max(first, 0); --i) {
        if (saved(i)) continue;
        entries_.remove(i);
        ++dropped;
    }
    return dropped;
}

OutboxId Outbox::append(const OutMsg& m) {
    entries_.append(m);
    OutMsg& added = entries_.last();
    added.id = next_id();
    // A copied entry would bring the number of another record, and keep() would supersede that
    // record instead of adding one.
    added.journal_file.clear();
    keep(added, "QM2");
    return added.id;
}

// Ids start at 1 and are not reused during a run, even after clear(); load_journal() gives kept
// entries new ones.
OutboxId Outbox::next_id() {
    return OutboxId(++last_id_);
}

// The pointer goes into entries_, so do not hold it across an append or a removal.
OutMsg* Outbox::find(OutboxId id) {
    const int i = index_of(id);
    return i < 0 ? nullptr : &entries_[i];
}

const OutMsg* Outbox::find(OutboxId id) const {
    const int i = index_of(id);
    return i < 0 ? nullptr : &entries_[i];
}

int Outbox::index_of(OutboxId id) const {
    if (id == OutboxId::None) return -1;
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return -1;
}

void Outbox::save_entry(OutboxId id) {
    save_entry(index_of(id));
}

void Outbox::load_journal() {
    QList<OutboxJournal::Damaged> damaged;
    const QVector<OutMsg> kept = journal_.load(damaged);
    for (const OutboxJournal::Damaged& d : damaged) {
        const QString where =
            QStringLiteral("[%1] at byte %2 (%3)").arg(d.file).arg(d.offset).arg(d.why);
        const QString line =
            d.moved_to.isEmpty()
                ? QStringLiteral("Warning: Damaged outbox entry %1, skipped [QM3]").arg(where)
                : QStringLiteral("Warning: Damaged outbox entry %1, set aside as [%2] [QM3]")
                      .arg(where, d.moved_to);
        core_.warn(line);
        core_.trace(line);
    }
    // journal_file comes along from the journal, so later saves replace the same record. Calling
    // this twice would list the entries twice.
    for (OutMsg m : kept) {
        m.id = next_id();
        entries_.append(m);
    }
    if (!kept.isEmpty())
        core_.trace(
            QStringLiteral("Outbox: %1 message(s) kept from the last run").arg(kept.size()));
}

int Outbox::pending() const {
    int n = 0;
    for (const OutMsg& m : entries_)
        if (m.status != OutStatus::None && m.status != OutStatus::Delete) ++n;
    return n;
}

int Outbox::unsaved() const {
    int n = 0;
    for (const OutMsg& m : entries_)
        if (m.status != OutStatus::None && m.status != OutStatus::Delete &&
            m.journal_file.isEmpty())
            ++n;
    return n;
}

// Blanked entries are listed too, so a box number is the index DRW() takes. Each box takes 13
// lines, so past about 1,500 boxes the trace limit drops the first ones.
void Outbox::DumpOutbox() {
    Logs& logs = core_.logs;
    logs.testmemo.clear();
    logs.trace(QStringLiteral("Boxes: %1").arg(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i) {
        const OutMsg& m = entries_[i];
        logs.trace(QStringLiteral("-----Box# %1-----").arg(i));
        const std::pair<const char*, QString> rows[] = {
            {"msgID: ", QString::number(m.msgID)},
            {"status: ", out_status_word(m.status)},
            {"statusmsg: ", m.statusmsg},
            {"errors: ", m.errors},
            {"sendwhen: ", m.sendwhen},
            {"msgto: ", m.msgto},
            {"msgfrom: ", m.msgfrom},
            {"cc: ", m.cc},
            {"bcc: ", m.bcc},
            {"fwd: ", m.fwd},
            {"subj: ", m.subj},
            {"attach: ", m.attach},
        };
        for (const auto& [label, value] : rows)
            logs.trace(QLatin1String(label) + value);
    }
}

} // namespace orv
