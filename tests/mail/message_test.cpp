/*
 * Checks that raw mail bytes decode into the expected headers, text lines and attachments, and
 * that composed messages serialize to CR LF mail that parses back to the same content. Sample
 * mails come from a data directory in the source tree; a table of expected results drives one
 * parameterised test, and the other tests load a sample or build their bytes in place. The two
 * halves meet in the round trips, where the output of OutgoingMessage::serialize() goes back
 * through IncomingMessage. Attachment names, text lines and line ends are held to shared rules by
 * small helpers, so a new sample needs only its expected values.
 */
#include "mail/incoming_message.h"
#include "mail/outgoing_message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// Built from the path the compiler saw, so the source tree must still be in place when the tests
// run. A relative __FILE__ is resolved against the working directory.
QString data_dir() {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../data";
}

// A file that can't be opened is recorded as a failure but does not stop the test: the caller goes
// on with empty bytes, so further failures may follow the first one.
QByteArray read_data(const QString& name) {
    QFile file(data_dir() + '/' + name);
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing " << name.toStdString();
    return file.readAll();
}

IncomingMessage parsed(const QByteArray& raw) {
    return IncomingMessage(raw);
}

// What every decoded message must hold, whatever bytes it came from.
void expect_sane(const IncomingMessage& m, const std::string& where) {
    for (const MailPart& p : m.parts()) {
        if (p.is_text()) {
            // Lines are held without their terminators, so a CR or LF left inside one means that a
            // line break was not split.
            for (const QString& line : p.lines)
                EXPECT_FALSE(line.contains(QChar(0)) || line.contains(u'\r') ||
                             line.contains(u'\n'))
                    << where;
        } else {
            const QString& f = p.file_name;
            // Holds even for a part that gave no name, or one with nothing usable in it: a
            // fallback name must have been filled in.
            EXPECT_FALSE(f.isEmpty()) << where;
            // With no separator of either kind the name can't lead out of the folder it is joined
            // to, and the ban on a leading dot rules out ".", ".." and hidden files at once.
            EXPECT_FALSE(f.contains(u'/') || f.contains(u'\\') || f.startsWith(u'.')) << where;
            for (QChar c : f)
                EXPECT_GE(c.unicode(), 0x20) << where;
            // The limit counts UTF-8 bytes, not characters: 200 times "ä" is 400 bytes and would
            // fail.
            EXPECT_LE(f.toUtf8().size(), 255) << where;
        }
    }
}

// Each LF needs a CR before it and each CR an LF after it. "a\r\n" passes, "a\n" fails the first
// test, and "a\r" fails the second because nothing follows. The position checks come first in each
// condition, so no index leaves the array; empty input passes.
bool only_crlf_line_ends(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    }
    return true;
}

// Splitting at LF leaves the CR on each line, which is why callers compare with a trailing '\r'.
// The last header line has none, since the cut falls just before the CR LF pair of the blank line.
// A folded header gives one entry per physical line.
QByteArrayList header_lines(const QByteArray& bytes) {
    return bytes.left(bytes.indexOf("\r\n\r\n")).split('\n');
}

// ---------------------------------------------------------------------------------------------
// The corpus: every mail decodes to the expected parts and texts.

using Kind = MailPart::Kind;

// The kind decides which fields are compared: lines for text, the two names and the data prefix
// for attachments. An omitted prefix matches any content.
struct ExpectedPart {
    Kind kind;
    QString type;
    QStringList lines;        // text parts
    QString file_name;        // attachments
    QString original;         // attachments
    QByteArray data_prefix{}; // attachments
};

struct CorpusCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores, as GoogleTest demands.
    const char* name;
    QString file;
    QString content_type;
    MailAddress from;
    QString subject;
    bool automatic;
    std::vector<ExpectedPart> parts;
};

ExpectedPart text(const QString& type, const QStringList& lines) {
    return {Kind::Text, type, lines, {}, {}};
}
// `name` is the cleaned name the decoder must offer and `original` the one the mail carried, empty
// if it carried none.
ExpectedPart file(const QString& type, const QString& name, const QString& original,
                  const QByteArray& prefix = {}) {
    return {Kind::Attachment, type, {}, name, original, prefix};
}

// The CR LF is part of the data, so an attachment whose line ends were changed on the way no
// longer matches.
const QByteArray kPdf = "%PDF-1.4\r\n";

// clang-format off
const std::vector<CorpusCase>& corpus() {
    // Attachments without a usable name are numbered by their place among all parts, text
    // included, counting from one. In NestedMultiparts the unnamed image follows two text parts
    // and becomes "attachment-3"; in UnsafeFileNames ".." is the sixth part and becomes
    // "attachment-6", while its original name is kept as sent. An unnamed message/rfc822 part also
    // gets the ".eml" ending.
    static const std::vector<CorpusCase> cases = {
        {"Plain", "plain.eml", "text/plain", {"Jane Doe", "jane@example.com"}, "Quote for Smith",
         false,
         {text("text/plain", {"Max", "secret42", "email john.smith@example.org", "name John Smith",
                              "msg Here is the quote you asked for.", "end", "Jane Doe"})}},
        {"QuotedPrintableLatin1", "quoted_printable.eml", "text/plain",
         {"Jörg Müller", "joerg@example.de"}, "Angebot", false,
         {text("text/plain",
               {"Grüße aus Köln,",
                "diese Zeile ist sehr lang und wurde vom Programm des Absenders umbrochen, aber "
                "sie bleibt eine Zeile.",
                "Preis = 12,50 ¤ netto ", "Ende"})}},
        {"Base64Utf8", "base64.eml", "text/plain", {"", "anna@example.ru"}, "base64 body", false,
         {text("text/plain", {"Привет, мир!", "Zweite Zeile: äöü", "€100 net"})}},
        {"SubjectLatin1", "subject_latin1.eml", "text/plain", {"Jörg Müller", "joerg@example.de"},
         "Grüße aus Köln", false, {text("text/plain", {"Max"})}},
        // Two base64 words folded over two lines, the first padded.
        {"SubjectKoi8r", "subject_koi8r.eml", "text/plain", {"Иван Петров", "ivan@example.ru"},
         "Привет из Москвы", false, {text("text/plain", {"Привет"})}},
        {"SubjectIso2022jp", "subject_iso2022jp.eml", "text/plain", {"山田太郎", "taro@example.jp"},
         "見積もりの件", false, {text("text/plain", {"こんにちは"})}},
        // The HTML part comes last, so the message pass reads it and the decoder rejects it.
        {"HtmlAlternative", "html_alternative.eml", "multipart/alternative",
         {"Jane Doe", "jane@example.com"}, "HTML mail", false,
         {text("text/plain", {"Max", "secret42"}),
          text("text/html", {"<html><body><p>Max</p>", "<p>secret42</p></body></html>"})}},
        {"NestedMultiparts", "nested_multipart.eml", "multipart/mixed", {"", "jane@example.com"},
         "nested", false,
         {text("text/plain", {"plain text"}),
          text("text/html", {"<p>html text</p>"}),
          file("image/png", "attachment-3", "", "\x89PNG\r\n"),
          file("application/pdf", "offer.pdf", "offer.pdf", kPdf),
          text("text/plain", {"second note"})}},
        {"NonAsciiFileNames", "attachment_non_ascii_name.eml", "multipart/mixed",
         {"", "joerg@example.de"}, "Preisliste", false,
         {text("text/plain", {"Anbei die Liste."}),
          file("application/pdf", "Preisliste März 2025.pdf", "Preisliste März 2025.pdf", kPdf),
          file("text/csv", "Überblick.csv", "Überblick.csv", "Artikel;Preis\r\n"),
          file("application/msword", "résumé.doc", "résumé.doc", "\xd0\xcf\x11\xe0")}},
        {"UnsafeFileNames", "attachment_unsafe_names.eml", "multipart/mixed",
         {"", "mallory@example.com"}, "files", false,
         {text("text/plain", {"see files"}),
          file("application/octet-stream", "bashrc", "../../.bashrc", "x"),
          file("application/octet-stream", "evil.exe", "C:\\Users\\max\\evil.exe"),
          file("application/octet-stream", "invoicefdp.exe", QString::fromUtf8("invoice\u202efdp.exe")),
          file("application/octet-stream", "bellname.txt", "\abell\r\nname\x1b.txt"),
          file("application/octet-stream", "attachment-6", "..")}},
        // The returned mail is one attachment: its text must never be read as a command.
        {"DeliveryReport", "delivery_report.eml", "multipart/report",
         {"Mail Delivery System", "MAILER-DAEMON@mx.example.net"},
         "Undelivered Mail Returned to Sender", true,
         {text("text/plain", {"This is the mail system at host mx.example.net.",
                              "I'm sorry to have to inform you that your message could not",
                              "be delivered to one or more recipients."}),
          file("message/delivery-status", "attachment-2", "", "Reporting-MTA: dns; mx.example.net"),
          file("message/rfc822", "attachment-3.eml", "", "From: max@assist.example.net")}},
        {"AutoSubmitted", "auto_submitted.eml", "text/plain", {"Bob", "bob@example.org"},
         "Out of office: Quote for Smith", true,
         {text("text/plain", {"I am out of the office until Monday."})}},
        {"LineEnds", "line_ends.eml", "text/plain", {"", "jane@example.com"}, "line ends", false,
         {text("text/plain", {"one", "two", "three", "four", "", "six"})}},
        // Broken mail that still has something to read.
        {"MissingBoundaryKeepsText", "broken/missing_boundary.eml", "multipart/mixed",
         {"", "jane@example.com"}, "no boundary", false, {text("text/plain", {"Max", "secret42"})}},
        {"NoHeaderIsBody", "broken/no_header.eml", "text/plain", {}, "", false,
         {text("text/plain", {"just some text", "without a header"})}},
        {"HeaderOnlyHasEmptyText", "broken/header_only.eml", "text/plain", {"", "jane@example.com"},
         "only headers", false, {text("text/plain", {})}},
        {"UnknownCharset", "broken/unknown_charset.eml", "text/plain", {"", "jane@example.com"},
         "unknown charset", false, {text("text/plain", {"café crème"})}},
        {"WrongCharset", "broken/wrong_charset.eml", "text/plain", {"", "jane@example.com"},
         "declared utf-8, written in latin-1", false, {text("text/plain", {"café crème"})}},
        {"OddCharsets", "broken/odd_charsets.eml", "multipart/mixed", {"", "jane@example.com"},
         "odd charsets", false,
         {text("text/plain", {"ä alias"}), text("text/plain", {"€ cp1252"}),
          text("text/plain", {"€ latin-9"}), text("text/plain", {"Grüße €"}),
          text("text/plain", {"ö empty"})}},
        {"UnterminatedMultipart", "broken/unterminated_multipart.eml", "multipart/mixed",
         {"", "jane@example.com"}, "cut off", false,
         {text("text/plain", {"first part"}),
          file("application/pdf", "half.pdf", "half.pdf", "%PDF-1.4")}},
        {"HugeLine", "broken/huge_line.eml", "text/plain", {"", "jane@example.com"},
         QString("long ").repeated(2000).trimmed(), false,
         {text("text/plain", {QString(200000, u'x'), "last"})}},
    };
    return cases;
}
// clang-format on

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.file.toStdString();
}

class Corpus : public ::testing::TestWithParam<CorpusCase> {};

// Runs once per corpus row and reads the row's file afresh, so rows share no parsed state and can
// be run alone.
TEST_P(Corpus, DecodesToTheExpectedParts) {
    const CorpusCase& c = GetParam();
    const IncomingMessage m(read_data(c.file));
    ASSERT_TRUE(m.parsed());
    EXPECT_EQ(m.content_type(), c.content_type);
    EXPECT_EQ(m.from(), c.from);
    EXPECT_EQ(m.subject(), c.subject);
    EXPECT_EQ(m.is_automatic(), c.automatic);
    // Fatal on a mismatch, because the loop below indexes m.parts() by the number of expected
    // parts and would run past the end of a shorter list.
    ASSERT_EQ(m.parts().size(), qsizetype(c.parts.size()));
    for (size_t i = 0; i < c.parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const MailPart& got = m.parts()[qsizetype(i)];
        const ExpectedPart& want = c.parts[i];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.content_type, want.type);
        // Only the fields that belong to the expected kind are compared; a wrong kind has already
        // been reported above.
        if (want.kind == Kind::Text) {
            EXPECT_EQ(got.lines, want.lines);
        } else {
            EXPECT_EQ(got.file_name, want.file_name);
            EXPECT_EQ(got.original_file_name, want.original);
            // The start of the data is enough here; AttachmentBytesAreDecodedExactly compares a
            // whole file. On failure the first 40 bytes are printed.
            EXPECT_TRUE(got.data.startsWith(want.data_prefix)) << got.data.left(40).toStdString();
        }
    }
    expect_sane(m, c.file.toStdString());
}

// The generator turns the row's name into the test's suffix, giving names such as
// Mail/Corpus.DecodesToTheExpectedParts/Plain in place of bare row numbers.
INSTANTIATE_TEST_SUITE_P(Mail, Corpus, ::testing::ValuesIn(corpus()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MailMessage, PlainMessageHeaders) {
    const IncomingMessage m = parsed(read_data("plain.eml"));
    // The offset is in seconds, so 7200 is +02:00. QDateTime compares instants: 08:11:12 UTC would
    // be equal too.
    EXPECT_EQ(m.date(), QDateTime(QDate(2025, 4, 1), QTime(10, 11, 12), Qt::OffsetFromUTC, 7200));
    EXPECT_EQ(m.message_id(), "plain-1@example.com");
    // The angle brackets stay on the return path, unlike on the message id above, so an empty path
    // "<>" can be told from a missing header, a difference IsAutomatic relies on.
    EXPECT_EQ(m.return_path(), "<jane@example.com>");
    EXPECT_EQ(m.to(), QList<MailAddress>({{"Max", "max@assist.example.net"}}));
    EXPECT_EQ(m.priority(), Priority::Normal);
    EXPECT_EQ(m.header("received").left(21), "from mx.example.com b");
    // The corpus row gives this mail a From address, so sender() must not fall back on it.
    EXPECT_TRUE(m.sender().empty());
}

TEST(MailMessage, MessageInfoForTheDecoder) {
    const MessageInfo info = parsed(read_data("html_alternative.eml")).message_info();
    // Here the sender is the bare From address, without the display name that from() also holds.
    EXPECT_EQ(info.sender, "jane@example.com");
    EXPECT_EQ(info.content_type, "multipart/alternative");
    // One type for each decoded part, in message order; the multipart container itself is not
    // listed.
    EXPECT_EQ(info.part_types, QStringList({"text/plain", "text/html"}));
    EXPECT_TRUE(info.has_plain_alternative);
    EXPECT_EQ(info.plain_alternative, QStringList({"Max", "secret42"}));

    // An alternative deep in the tree gives its plain copy too; text outside it is read beside.
    const IncomingMessage nested = parsed(read_data("nested_multipart.eml"));
    // Of the alternative's copies only the last, the HTML one, is read, and the note outside the
    // alternative follows it. The plain copy below swaps only the HTML line for "plain text" and
    // keeps the note.
    EXPECT_EQ(nested.text(), QStringList({"<p>html text</p>", "second note"}));
    EXPECT_TRUE(nested.message_info().has_plain_alternative);
    EXPECT_EQ(nested.message_info().plain_alternative, QStringList({"plain text", "second note"}));
    // Plain text and HTML alone give none.
    EXPECT_FALSE(parsed(read_data("plain.eml")).message_info().has_plain_alternative);
    // An alternative whose sole child is HTML: the container's type must not be enough to set the
    // flag, a plain text child has to be there.
    const MessageInfo html_only =
        parsed("From: a@b.example\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; "
               "boundary=x\r\n\r\n"
               "--x\r\nContent-Type: text/html\r\n\r\n<p>Max</p>\r\n--x--\r\n")
            .message_info();
    EXPECT_FALSE(html_only.has_plain_alternative);
    EXPECT_TRUE(html_only.plain_alternative.isEmpty());
}

TEST(MailMessage, AttachmentBytesAreDecodedExactly) {
    const IncomingMessage m = parsed(read_data("nested_multipart.eml"));
    // Fatal, since the checks below index part 3, the PDF.
    ASSERT_EQ(m.parts().size(), 5);
    // The expected bytes mix CR LF, bare LF and bytes above 0x7f, so any line end conversion or
    // charset decoding of an attachment would show up.
    EXPECT_EQ(
        m.parts()[3].data,
        QByteArray(
            "%PDF-1.4\r\n%\xe2\xe3\xcf\xd3\r\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(m.parts()[3].file_name);
    ASSERT_TRUE(m.parts()[3].save_to(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), m.parts()[3].data);
    // Saving into a folder that does not exist must report failure rather than create the folder.
    EXPECT_FALSE(m.parts()[3].save_to(dir.filePath("no/such/folder/x.pdf")));
}

// Every broken mail parses without a crash and leaves only safe names and clean lines, and what
// came out of it can be written again as clean CR LF mail.
TEST(MailMessage, BrokenMailParsesSafely) {
    const QStringList files = QDir(data_dir() + "/broken").entryList({"*.eml"}, QDir::Files);
    // A missing or nearly empty folder would give a short list and let the loop pass without
    // testing anything, so a minimum count is required.
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const IncomingMessage m(read_data("broken/" + name));
        expect_sane(m, name.toStdString());
        // The answer differs from file to file and is not compared; the call is there to run the
        // code on broken headers.
        m.is_automatic();
        // Copying into an OutgoingMessage feeds whatever was decoded, odd names and texts
        // included, back through the writer.
        EXPECT_TRUE(only_crlf_line_ends(OutgoingMessage::copy_of(m).serialize()));
    }
    // An empty file does not count as parsed and has no parts. A mail with only headers differs:
    // HeaderOnlyHasEmptyText in the corpus expects it to parse, with one text part that has no
    // lines.
    const IncomingMessage empty(read_data("broken/empty.eml"));
    EXPECT_FALSE(empty.parsed());
    EXPECT_TRUE(empty.parts().isEmpty());
}

// The text a mail program shows, and the same read from the plain copies of the alternatives,
// for the shapes the mail programs send. P is plain text, H its HTML copy.
TEST(MailMessage, TextIsReadAsMailProgramsShowIt) {
    // The final CR LF puts the next boundary on a line of its own. MIME counts that break as part
    // of the boundary, so the text decodes to a single line with no empty one after it.
    const auto leaf = [](const char* type, const char* text) {
        return QByteArray("Content-Type: ") + type + "; charset=utf-8\r\n\r\n" + text + "\r\n";
    };
    // Within this test it hides the corpus builder of the same name, and it returns raw MIME
    // rather than an expected value. The name goes in unquoted, so it can't hold spaces.
    const auto file = [](const char* name) {
        return QByteArray("Content-Type: application/pdf\r\nContent-Disposition: attachment; "
                          "filename=") +
               name + "\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n";
    };
    // Boundaries by depth, so nested parts never close their parent.
    const auto multi = [](const char* subtype, int depth, const QByteArrayList& children) {
        // Depth 0 gives the boundary "b0" and depth 1 "b1"; a nested call must pass a greater
        // depth than its parent.
        const QByteArray b = "b" + QByteArray::number(depth);
        QByteArray out =
            "Content-Type: multipart/" + QByteArray(subtype) + "; boundary=" + b + "\r\n\r\n";
        // Each child starts with its own headers, so it must follow the boundary line directly: a
        // blank line between them would end the headers before they began.
        for (const QByteArray& c : children)
            out += "--" + b + "\r\n" + c;
        return out + "--" + b + "--\r\n";
    };
    const QByteArray p = leaf("text/plain", "P"), h = leaf("text/html", "H");
    // In an alternative the last copy is the one shown, so {p, h} reads as "H". Text beside it is
    // kept in both readings: "A" then "H" as shown, "A" then "P" from the plain copies. In the
    // last row the outer alternative shows "H2", and the "P" inside the copy it passed over must
    // not be offered as the plain text.
    const struct {
        const char* name;
        QByteArray body;
        QStringList text;
        QStringList plain; // empty: no plain copy to read
    } rows[] = {
        {"gmail with a file",
         multi("mixed", 0, {multi("alternative", 1, {p, h}), file("a.pdf")}),
         {"H"},
         {"P"}},
        {"ios split by a file",
         multi("mixed", 0, {leaf("text/plain", "A"), file("a.pdf"), leaf("text/plain", "B")}),
         {"A", "B"},
         {}},
        {"apple mail with an image",
         multi("alternative", 0, {p, multi("related", 1, {h, file("logo.png")})}),
         {"H"},
         {"P"}},
        {"outlook with an image",
         multi("related", 0, {multi("alternative", 1, {p, h}), file("logo.png")}),
         {"H"},
         {"P"}},
        {"text beside an alternative",
         multi("mixed", 0, {leaf("text/plain", "A"), multi("alternative", 1, {p, h})}),
         {"A", "H"},
         {"A", "P"}},
        {"a plain copy only inside the copy not shown",
         multi("alternative", 0, {multi("alternative", 1, {p, h}), leaf("text/html", "H2")}),
         {"H2"},
         {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each body opens with its own Content-Type header, so these two lines are joined to it
        // without a blank line and form one header block.
        const IncomingMessage m =
            parsed("From: jane@example.com\r\nMIME-Version: 1.0\r\n" + r.body);
        EXPECT_EQ(m.text(), r.text);
        const MessageInfo info = m.message_info();
        // An empty list in the row stands for "no plain copy", so both the flag and the lines are
        // checked from the one field.
        EXPECT_EQ(info.has_plain_alternative, !r.plain.isEmpty());
        EXPECT_EQ(info.plain_alternative, r.plain);
    }
}

// Only text/plain labelled flowed is joined; the labels' case does not matter.
TEST(MailMessage, FlowedTextIsJoinedWhereLabelled) {
    // A space at the end of a flowed line marks a soft break. Joining "msg oak- " and "chairs"
    // keeps that space by default and drops it with DelSp=Yes. Without the label, or in HTML, both
    // lines stay as they are, trailing space included.
    const struct {
        const char* type;
        QStringList text;
    } rows[] = {
        {"text/plain; charset=utf-8; format=flowed", {"msg oak- chairs"}},
        {"text/plain; charset=utf-8; Format=Flowed; DelSp=Yes", {"msg oak-chairs"}},
        {"text/plain; charset=utf-8", {"msg oak- ", "chairs"}},
        {"text/html; format=flowed", {"msg oak- ", "chairs"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        const IncomingMessage m = parsed(QByteArray("From: a@example.com\r\nContent-Type: ") +
                                         r.type + "\r\n\r\nmsg oak- \r\nchairs\r\n");
        EXPECT_EQ(m.text(), r.text);
    }
}

// Outlook and others label Windows-1252 text iso-8859-1 or us-ascii; read as Latin-1 its quotes,
// dashes and euro signs would be C1 controls.
TEST(MailMessage, LatinAndAsciiLabelsReadAsWindows1252) {
    // The iso-8859-15 row guards the other side: 0xa4 is the euro sign there but "¤" in
    // Windows-1252, so that label must still be honoured. The UTF-8 row would read "cafÃ©" if its
    // label were followed. The latin1 literal is split because an "e" right after \xdf would be
    // taken as another hex digit.
    const struct {
        const char* charset;
        QByteArray bytes;
        const char* text;
    } rows[] = {
        {"iso-8859-1", "here\x92s \x93oak\x94 \x96 85 \x80, caf\xe9", "here’s “oak” – 85 €, café"},
        {"ISO_8859-1", "\x85\x99", "…™"},
        {"latin1",
         "\x91Gr\xfc\xdf"
         "e\x92",
         "‘Grüße’"},
        {"us-ascii", "don\x92t", "don’t"},
        {"us-ascii", "caf\xc3\xa9", "café"},          // written in UTF-8 after all
        {"windows-1252", "\x80\x81\x9f", "€\u0081Ÿ"}, // undefined bytes keep their Latin-1 meaning
        {"iso-8859-15", "\xa4", "€"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.charset);
        // The 8bit encoding lets the row's bytes reach the charset step unchanged.
        const IncomingMessage m =
            parsed(QByteArray("From: a@example.com\r\nMIME-Version: 1.0\r\n"
                              "Content-Type: text/plain; charset=\"") +
                   r.charset + "\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + r.bytes + "\r\n");
        EXPECT_EQ(m.text(), QStringList{QString::fromUtf8(r.text)});
    }
}

// Nests 5000 multiparts to show that depth in the input does not turn into unlimited recursion or
// a flood of parts.
TEST(MailMessage, DeepNestingStaysBounded) {
    QByteArray raw = "From: a@example.com\r\nMIME-Version: 1.0\r\n";
    // Each round writes one container's header and opens its first child, so the next round's
    // Content-Type becomes that child's header. No boundary is ever closed, which leaves every
    // level unterminated as well.
    for (int i = 0; i < 5000; ++i)
        raw += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" +
               QByteArray::number(i) + "\r\n";
    raw += "Content-Type: text/plain\r\n\r\ndeep\r\n";
    const IncomingMessage m(raw);
    ASSERT_TRUE(m.parsed());
    // Leaves open whether the text at the bottom is reached or given up as too deep; both outcomes
    // are accepted.
    EXPECT_LE(m.parts().size(), 1);
    expect_sane(m, "deep");
}

// GMime 3.2.13 joins adjacent base64 words and stops at the first padding.
TEST(MailMessage, AdjacentEncodedWords) {
    // White space between two neighbouring encoded words is dropped, also across a folded line, so
    // "a" and "b" become "ab". Ordinary text between them keeps its spaces, as in "a b c". A lone
    // "=" is no encoded word and stays.
    const struct {
        const char* raw;
        const char* subject;
    } rows[] = {
        {"=?utf-8?B?SGk=?= =?utf-8?B?IHRoZXJl?=", "Hi there"},
        {"=?utf-8?B?SGk=?=\r\n =?UTF-8?B?IHRoZXJl?= again", "Hi there again"},
        {"=?utf-8?q?a?= =?utf-8?q?b?=", "ab"},
        {"=?utf-8?q?a?= b =?utf-8?q?c?=", "a b c"},
        {"plain = text", "plain = text"},
        {"=?utf-8?B?w6Q=?= und =?iso-8859-1?q?=F6?=", "ä und ö"},
    };
    for (const auto& row : rows) {
        const IncomingMessage m = parsed(QByteArray("Subject: ") + row.raw + "\r\n\r\nx\r\n");
        EXPECT_EQ(m.subject(), QString::fromUtf8(row.subject)) << row.raw;
    }
}

TEST(MailMessage, IsAutomatic) {
    // Three signs each suffice: an Auto-Submitted value such as auto-replied, whatever its case or
    // parameters; an empty return path, even with a space inside the brackets; or the type
    // multipart/report. "no" is compared without regard to case or trailing blanks, and an
    // ordinary return path or multipart is no sign.
    const struct {
        const char* headers;
        bool automatic;
    } rows[] = {
        {"Auto-Submitted: auto-replied\r\n", true},
        {"Auto-Submitted: Auto-Generated\r\n", true},
        {"Auto-Submitted: auto-replied; owner-email=\"a@example.com\"\r\n", true},
        {"Auto-Submitted: no\r\n", false},
        {"Auto-Submitted: No \r\n", false},
        {"Return-Path: <>\r\n", true},
        {"Return-Path: < >\r\n", true},
        {"Return-Path: <jane@example.com>\r\n", false},
        {"Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n", true},
        {"Content-Type: multipart/mixed; boundary=r\r\n", false},
        {"", false},
    };
    for (const auto& row : rows) {
        // Each row ends its own header line, so the CR LF that follows makes the blank line. The
        // body suits the rows that declare boundary r and is plain text for the others.
        const IncomingMessage m = parsed(QByteArray("From: a@example.com\r\n") + row.headers +
                                         "\r\n--r\r\n\r\nx\r\n--r--\r\n");
        EXPECT_EQ(m.is_automatic(), row.automatic) << row.headers;
    }
}

TEST(MailMessage, SafeFileName) {
    // Only what follows the last slash or backslash is kept. Control and invisible formatting
    // characters are removed, while the seven characters ? < > : " | * each become an underscore.
    // Dots and blanks are trimmed at the ends, and if nothing is left the fallback is used. The
    // NUL row passes its length, as the literal would otherwise stop at the NUL.
    const struct {
        QString untrusted;
        QString safe;
    } rows[] = {
        {"offer.pdf", "offer.pdf"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"/", "fallback"},
        {"..", "fallback"},
        {".hidden", "hidden"},
        {" trailing. ", "trailing"},
        {QString(100000, u'.') + "x.txt", "x.txt"}, // trimmed in one pass, not one dot at a time
        {QString::fromUtf8("a\0b", 3), "ab"},
        {"tab\there\x7f", "tabhere"},
        {QString::fromUtf8("photo\u202egnp.exe"), "photognp.exe"},
        {QString::fromUtf8("zero\u200bwidth.txt"), "zerowidth.txt"},
        {"what?<>:\"|*.txt", "what_______.txt"},
        {"Preisliste März.pdf", "Preisliste März.pdf"},
        {"", "fallback"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(safe_file_name(row.untrusted, "fallback"), row.safe)
            << row.untrusted.toStdString();

    // Long names are cut to the file system's 255 bytes with the extension kept, on a whole
    // character.
    const QString cut = safe_file_name(QString(300, u'ä') + ".pdf", "f");
    EXPECT_LE(cut.toUtf8().size(), 255);
    // Guards against cutting too much. Of 255 bytes ".pdf" takes 4, leaving 251, which holds 125
    // two-byte "ä", so the longest possible result is 254 bytes.
    EXPECT_GE(cut.toUtf8().size(), 250);
    // An "ä" cut in half would not survive as "ä" before the extension.
    EXPECT_TRUE(cut.endsWith("ä.pdf"));
}

TEST(MailMessage, ParseAddresses) {
    // A comma inside quotes does not separate addresses, encoded words in names are decoded, and a
    // group is flattened to its members with the group's name dropped. Blank text gives an empty
    // list, not an empty address.
    const struct {
        QString text;
        QList<MailAddress> addresses;
    } rows[] = {
        {"a@x.com, Bo <b@y.org>", {{"", "a@x.com"}, {"Bo", "b@y.org"}}},
        {"\"Doe, John\" <j@x.com>", {{"Doe, John", "j@x.com"}}},
        {"=?utf-8?q?J=C3=B6rg?= <j@x.de>", {{"Jörg", "j@x.de"}}},
        {"team: a@x.com, b@y.org;", {{"", "a@x.com"}, {"", "b@y.org"}}},
        {"  ", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parse_addresses(row.text), row.addresses) << row.text.toStdString();

    // Writing must undo reading: the comma forces quotes around the name and the inner quotes need
    // escaping, or parsing would return different addresses.
    const QList<MailAddress> odd = {
        {"Doe, John", "j@x.com"}, {"Say \"hi\"", "s@x.com"}, {"", "p@x.com"}};
    EXPECT_EQ(parse_addresses(addresses_text(odd)), odd);
}

// ---------------------------------------------------------------------------------------------
// Composing.

class Compose : public ::testing::Test {
protected:
    // The file closes when the function returns, so its bytes are flushed before the caller hands
    // the path on.
    QString write_file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so every test has its own folder, removed
    // with its files at the end.
    QTemporaryDir dir;
};

TEST_F(Compose, ComposeThenParseGivesBackTheSameMail) {
    // The length is given because the first byte is NUL and would otherwise end the data. Lone and
    // paired CR and LF bytes show that attachments are not treated as text.
    const QByteArray binary("\x00\x01\r\n\n\r\xff end", 11);
    const QByteArray notes("a\nb\r\nc");
    // 1501 characters with one outside ASCII: far beyond the 998 allowed on a mail line, so the
    // writer has to encode the text and the reader has to restore it as one line.
    const QString long_line = QString("word ").repeated(300) + "ä";
    // Lines that mail transport or storage tends to alter: a lone dot ends the data in SMTP, "From
    // " at a line's start separates messages in mbox files, and trailing spaces get stripped.
    const QStringList body = {"Dear John,", "Grüße aus Köln", "",   ".", "trailing spaces   ",
                              long_line,    "From the start", "end"};

    OutgoingMessage out;
    out.set_from({"Max Assistant", "max@assist.example.net"});
    out.set_sender({"Orvane", "robot@assist.example.net"});
    out.set_to({{"John Smith", "john@example.org"}, {"", "ann@example.org"}});
    out.set_cc({{"Jörg Müller", "joerg@example.de"}});
    // The second address repeats a To recipient in other letter case, to test that the envelope
    // lists each mailbox once.
    out.set_bcc({{"", "secret-boss@example.com"}, {"", "JOHN@example.org"}});
    out.set_subject("Angebot für Köln – 10 % Rabatt");
    out.set_priority(Priority::High);
    out.set_receipt_recipient({"", "owner@example.com"});
    ASSERT_TRUE(out.set_header("Auto-Submitted", "auto-replied"));
    out.set_body(body);
    ASSERT_TRUE(
        out.add_attachment_file(write_file("data.bin", binary), "application/octet-stream"));
    ASSERT_TRUE(
        out.add_attachment_file(write_file("Preisliste März.pdf", kPdf), "application/pdf"));
    ASSERT_TRUE(out.add_attachment_file(write_file("notes.txt", notes), "text/plain"));
    const QByteArray bytes = out.serialize();

    EXPECT_TRUE(only_crlf_line_ends(bytes));
    // The split leaves the CR on each line, so 999 here means the standard's 998 characters plus
    // that CR.
    for (const QByteArray& line : bytes.split('\n'))
        EXPECT_LE(line.size(), 999);
    // Blind recipients must not appear in the bytes that everyone receives; the envelope list
    // below is the one place where they remain.
    EXPECT_FALSE(bytes.contains("secret-boss"));
    for (const QByteArray& h : header_lines(bytes))
        EXPECT_FALSE(h.toLower().startsWith("bcc:"));
    EXPECT_TRUE(header_lines(bytes).contains("X-Mailer: Orvane Assist\r"));
    EXPECT_FALSE(out.message_id().isEmpty());
    EXPECT_TRUE(out.date().isValid());
    EXPECT_EQ(out.envelope_recipients(),
              QStringList({"john@example.org", "ann@example.org", "joerg@example.de",
                           "secret-boss@example.com"}));

    const IncomingMessage in(bytes);
    ASSERT_TRUE(in.parsed());
    EXPECT_EQ(in.from(), out.from());
    EXPECT_EQ(in.sender(), out.sender());
    EXPECT_EQ(in.to(), out.to());
    EXPECT_EQ(in.cc(), out.cc());
    EXPECT_TRUE(in.bcc().isEmpty());
    EXPECT_EQ(in.subject(), out.subject());
    EXPECT_EQ(in.priority(), Priority::High);
    EXPECT_EQ(in.receipt_recipient(), out.receipt_recipient());
    EXPECT_EQ(in.auto_submitted(), "auto-replied");
    EXPECT_TRUE(in.is_automatic());
    EXPECT_EQ(in.message_id(), out.message_id());
    // A Date header holds whole seconds, so this is equal only if the outgoing date carries no
    // fraction of a second.
    EXPECT_EQ(in.date(), out.date());
    EXPECT_EQ(in.content_type(), "multipart/mixed");

    ASSERT_EQ(in.parts().size(), 4);
    EXPECT_EQ(in.parts()[0].content_type, "text/plain");
    EXPECT_EQ(in.parts()[0].charset, "utf-8");
    EXPECT_EQ(in.body(), body);
    const struct {
        QString name;
        QString type;
        QByteArray data;
    } files[] = {{"data.bin", "application/octet-stream", binary},
                 {"Preisliste März.pdf", "application/pdf", kPdf},
                 {"notes.txt", "text/plain", notes}};
    // Part 0 is the body, so file i is part i + 1. notes.txt must come back as an attachment
    // although its type is text/plain, with its mixed line ends untouched.
    for (int i = 0; i < 3; ++i) {
        const MailPart& p = in.parts()[i + 1];
        EXPECT_TRUE(p.is_attachment()) << i;
        EXPECT_EQ(p.file_name, files[i].name);
        EXPECT_EQ(p.content_type, files[i].type);
        EXPECT_EQ(p.data, files[i].data) << i;
    }
    // Disposition "attachment" with the file name, for every file.
    EXPECT_EQ(bytes.count("Content-Disposition: attachment"), 3);
}

TEST_F(Compose, PriorityLevels) {
    // Importance knows three levels against five for X-Priority: Highest and High both write
    // "high", Low and Lowest both "low". Reading the exact level back therefore depends on
    // X-Priority.
    const struct {
        Priority level;
        const char* x_priority;
        const char* importance;
    } rows[] = {{Priority::Highest, "1 (Highest)", "high"},
                {Priority::High, "2 (High)", "high"},
                {Priority::Normal, "3 (Normal)", "normal"},
                {Priority::Low, "4 (Low)", "low"},
                {Priority::Lowest, "5 (Lowest)", "low"}};
    for (const auto& row : rows) {
        OutgoingMessage out;
        out.set_from({"", "max@assist.example.net"});
        out.set_priority(row.level);
        const QByteArray bytes = out.serialize();
        const QByteArrayList headers = header_lines(bytes);
        EXPECT_TRUE(headers.contains(QByteArray("X-Priority: ") + row.x_priority + '\r'))
            << row.x_priority;
        EXPECT_TRUE(headers.contains(QByteArray("Importance: ") + row.importance + '\r'))
            << row.x_priority;
        EXPECT_EQ(parsed(bytes).priority(), row.level) << row.x_priority;
    }
}

TEST_F(Compose, BodyLinesSplitAtEveryLineBreak) {
    // LF, CR and the CR LF pair each count as one break. In "x\n\ry" the LF ends "x" and the CR
    // after it ends an empty line. A trailing empty line must survive, and a body with no lines
    // must stay distinct from one with an empty line.
    const struct {
        QStringList given;
        QStringList lines;
    } rows[] = {
        {{"x\n\ry"}, {"x", "", "y"}}, // LF then CR: an extra empty line
        {{"one\r\ntwo", "three"}, {"one", "two", "three"}},
        {{"a\rb"}, {"a", "b"}},
        {{"a", ""}, {"a", ""}},
        {{}, {}},
    };
    for (const auto& row : rows) {
        OutgoingMessage out;
        out.set_body(row.given);
        EXPECT_EQ(out.body(), row.lines) << row.given.join('|').toStdString();
        // The same lines must come back after writing and parsing, so the final line break in the
        // mail may neither add an empty line nor swallow one.
        EXPECT_EQ(parsed(out.serialize()).body(), row.lines) << row.given.join('|').toStdString();
    }
}

// A status message is its subject alone.
TEST_F(Compose, EmptyMessageIsOneEmptyTextPart) {
    OutgoingMessage out;
    out.set_from({"", "max@assist.example.net"});
    out.set_to({{"", "owner@example.com"}});
    out.set_subject("<Max> Message Sent to john@example.org");
    const IncomingMessage in = parsed(out.serialize());
    EXPECT_EQ(in.subject(), "<Max> Message Sent to john@example.org");
    // With no attachment the text is the whole mail; the multipart container appears only in the
    // test that adds files.
    EXPECT_EQ(in.content_type(), "text/plain");
    ASSERT_EQ(in.parts().size(), 1);
    EXPECT_TRUE(in.parts()[0].is_text());
    EXPECT_TRUE(in.body().isEmpty());
    EXPECT_TRUE(in.receipt_recipient().empty());
}

TEST_F(Compose, NoHeaderCanBeInjected) {
    OutgoingMessage out;
    // A line break is planted in each kind of free text: display name, address, subject and custom
    // header value. Written as given, each would start a Bcc header of its own.
    out.set_from({"Max\r\nBcc: evil@example.com", "max@assist.example.net"});
    out.set_to({{"", "john@example.org\r\nBcc: evil@example.com"}});
    out.set_subject("Hi\r\nBcc: evil@example.com");
    // The value is accepted, not refused, so the break must be neutralised when it is stored or
    // written.
    EXPECT_TRUE(out.set_header("X-Note", "one\r\nBcc: evil@example.com"));
    // Refused are headers the message writes itself, in any letter case, and names that are no
    // valid header name: with a space, with a colon, or empty.
    for (const char* name : {"Bcc", "bcc", "To", "From", "Content-Type", "X-Mailer", "Message-ID",
                             "X-Bad Name", "X:Colon", ""})
        EXPECT_FALSE(out.set_header(name, "x")) << name;
    const QByteArray bytes = out.serialize();
    EXPECT_TRUE(only_crlf_line_ends(bytes));
    // The planted words may remain inside another header's value; what counts is that no line
    // begins with them.
    for (const QByteArray& h : header_lines(bytes))
        EXPECT_FALSE(h.toLower().startsWith("bcc:"));
    // Exactly one: the refused set_header("X-Mailer", ...) must neither replace the message's own
    // line nor add a second.
    EXPECT_EQ(header_lines(bytes).count(QByteArray("X-Mailer: Orvane Assist\r")), 1);
    EXPECT_TRUE(parsed(bytes).bcc().isEmpty());
}

TEST_F(Compose, UnreadableAttachmentAddsNothing) {
    OutgoingMessage out;
    out.set_body({"text"});
    EXPECT_FALSE(out.add_attachment_file(dir.filePath("missing.pdf"), "application/pdf"));
    // The one part is the text body; a failed read must not leave an empty attachment behind.
    EXPECT_EQ(out.parts().size(), 1);
    // A string that is not in type/subtype form is replaced by application/octet-stream, so the
    // attachment is kept with a valid type.
    out.add_attachment("odd.bin", "not a type", "x");
    EXPECT_EQ(out.parts().back().content_type, "application/octet-stream");
}

} // namespace
