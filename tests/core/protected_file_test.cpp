// Protected files: the block cipher against an independent reference and OpenSSL's RC4, and the
// four operations with their failure reports.
#include "core/protected_file.h"

#include "fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <functional>
#include <optional>

namespace orv::test {
namespace {

// The period of 251 does not divide the block size of 8192, so the blocks start with different
// bytes: offset 0 holds 0, offset 8192 holds 8192 - 32 * 251 = 160. Swapped or repeated blocks
// therefore show up in a comparison.
QByteArray pattern(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(i % 251);
    return b;
}

QByteArray hex(const QByteArray& b) {
    return b.toHex();
}

// Plain RC4 over the whole input, keyed with the 20-byte SHA-1 digest; nullopt when OpenSSL's
// legacy provider is not installed.
std::optional<QByteArray> openssl_rc4(const QByteArray& data, const QByteArray& passphrase) {
    // Loading a provider by hand stops OpenSSL from loading the default one on its own, and the
    // program's SHA-1 lives there.
    static const bool loaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
                               OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    if (!loaded) return std::nullopt;
    // SHA-1 gives 20 bytes for a passphrase of any length, the empty one included, so there is
    // always a full key.
    const QByteArray key = QCryptographicHash::hash(passphrase, QCryptographicHash::Sha1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size(), Qt::Uninitialized);
    // EVP_EncryptUpdate() demands a place for the output length. It is not read afterwards, since
    // a stream cipher gives out as many bytes as it takes in.
    int len = 0;
    // RC4's default key is 16 bytes; the file key is all 20.
    const bool ok =
        EVP_EncryptInit_ex(ctx, EVP_rc4(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_key_length(ctx, key.size()) == 1 &&
        EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nullptr) == 1 &&
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) == 1;
    // Freed before the result is looked at, so the failing return does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return out;
}

// A source that hands out at most `chunk` bytes per read and, when asked, fails once `fail_at`
// bytes have gone out.
class TrickleDevice : public QIODevice {
public:
    // The default fail_at of -1 means the device does not fail; 0 would make the very first read
    // fail.
    TrickleDevice(QByteArray data, qint64 chunk, qint64 fail_at = -1)
        : data_(std::move(data)), chunk_(chunk), fail_at_(fail_at) {
        // Opened here so that a test can pass the device on as soon as it is built. Unbuffered
        // keeps QIODevice's own read buffer out of the way, so the chunk size reaches the caller.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no position or size to ask for, so the reader has to go by what each
    // read returns.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override {
        // Checked before a chunk goes out, so the failure falls on a chunk boundary. With chunks
        // of 4096 and fail_at 12000, three full chunks pass (12288 bytes) and the fourth read
        // fails, which is inside the second 8192-byte block.
        if (fail_at_ >= 0 && pos_ >= fail_at_) {
            setErrorString(QStringLiteral("device gave up"));
            return -1;
        }
        // The smallest of what was asked for, the chunk and what is left. At the end of the data
        // this is 0, so the end is told apart from a failure, which returns -1.
        const qint64 n = std::min({max, chunk_, qint64(data_.size()) - pos_});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    // QIODevice leaves this pure virtual, so it has to exist even for a source that is only read.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 chunk_, fail_at_, pos_ = 0;
};

// A temporary directory that is deleted together with the object, so each test starts with an
// empty one.
class Folder {
public:
    QString path(const QString& name) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) const {
        // The file is closed and flushed when f goes out of scope, so the bytes are on disk once
        // put() returns. Opening with WriteOnly drops older content.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const QString& name) const {
        QFile f(path(name));
        // The marker text keeps a file that is not there from passing for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are listed too, so a temporary file left behind under a dotted name is also
    // noticed.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

// Expected bytes from a separate model of the block rule (Python, hashlib's SHA-1), for 8200
// bytes of pattern(): one full block and eight bytes of a second.
TEST(FileCrypt, MatchesAnIndependentModelAcrossTheBlockEdge) {
    // All but the passphrase are written as hex text, so 32 bytes take 64 characters.
    struct Vector {
        QByteArray passphrase;
        QByteArray first32, bytes8188to8199, sha1;
    };
    const Vector vectors[] = {
        {"", "bc221fa6e5a481474807cc85200e95929fbb8bbba67d9147123f53af100e633d",
         "7813e867905ccca64610efe1", "9ad6e89457b9e241528c1ea3e571c6d96350073d"},
        {"orvane", "aafa642e1c46b41eb8c0a39e71c7084d56e2b4a740b0f5fbe1ff750f3c3400f5",
         "cbf7e0715923052f81687d5d", "b3328ec53813fc8f041b61aa832adbe94e114afa"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.passphrase.toStdString());
        const QByteArray out = file_crypt_bytes(pattern(8200), v.passphrase);
        ASSERT_EQ(out.size(), 8200);
        EXPECT_EQ(hex(out.left(32)), v.first32);
        // Twelve bytes from offset 8188: the last four of the first block and all eight of the
        // second. The SHA-1 below then covers the bytes that are not compared one by one.
        EXPECT_EQ(hex(out.mid(8188, 12)), v.bytes8188to8199);
        EXPECT_EQ(hex(QCryptographicHash::hash(out, QCryptographicHash::Sha1)), v.sha1);
    }
}

TEST(FileCrypt, IsPlainRc4WithinTheFirstBlockOnly) {
    // The sizes lie on both sides of the block edge: 8191 is one byte short, 8192 fills a block
    // exactly, 8200 has eight bytes beyond it and 20000 reaches a third block.
    for (const qsizetype n : {1, 100, 8191, 8192, 8200, 20000}) {
        SCOPED_TRACE(n);
        const QByteArray plain = pattern(n);
        const auto rc4 = openssl_rc4(plain, "orvane");
        if (!rc4) GTEST_SKIP() << "OpenSSL's legacy provider (RC4) is not installed";
        const QByteArray out = file_crypt_bytes(plain, "orvane");
        EXPECT_EQ(hex(out.left(8192)), hex(rc4->left(8192)));
        // Up to 8192 bytes both tails are empty and thus equal, so the difference can only be
        // asked for beyond that.
        if (n > 8192) {
            EXPECT_NE(out.mid(8192), rc4->mid(8192)) << "i and j must restart at 8192";
        }
    }
}

// Streaming must give the in-memory bytes whatever the length, and whatever sizes the source's
// reads come in: blocks count from the start of the file.
TEST(FileCrypt, StreamsLikeTheInMemoryTransformAndUndoesItself) {
    Folder f;
    // Covers an empty file, sizes around one block edge, and 24581 bytes, which is three full
    // blocks and a rest of five.
    for (const qsizetype n : {0, 1, 7, 8191, 8192, 8193, 3 * 8192 + 5}) {
        SCOPED_TRACE(n);
        const QByteArray plain = pattern(n);
        const QByteArray expected = file_crypt_bytes(plain, "orvane");
        f.put("plain", plain);
        // Written again for each size, so that for the short ones any tail of the old text left
        // behind would show.
        f.put("sealed", "older, longer content that must go");
        QString why;
        ASSERT_TRUE(file_crypt(f.path("plain"), f.path("sealed"), "orvane", &why))
            << qPrintable(why);
        EXPECT_EQ(f.get("sealed"), expected);

        // The cipher XORs the data with a key stream, so enciphering a second time with the same
        // passphrase gives the plain bytes back.
        ASSERT_TRUE(file_crypt(f.path("sealed"), f.path("back"), "orvane", &why))
            << qPrintable(why);
        EXPECT_EQ(f.get("back"), plain);
        EXPECT_EQ(file_crypt_bytes(expected, "orvane"), plain);

        // No multiple of 1000 in these sizes falls on a multiple of 8192, so a reader that took
        // each read for a whole block would restart the cipher in the wrong place.
        TrickleDevice trickle(plain, 1000);
        ASSERT_TRUE(file_crypt(trickle, f.path("trickled"), "orvane", &why)) << qPrintable(why);
        EXPECT_EQ(f.get("trickled"), expected);
    }
    // The new file is written beside the old one, so a file enciphered onto itself comes out whole.
    f.put("self", pattern(9000));
    ASSERT_TRUE(file_crypt(f.path("self"), f.path("self"), "orvane"));
    EXPECT_EQ(f.get("self"), file_crypt_bytes(pattern(9000), "orvane"));

    // Guards the streaming checks above: if the device filled the whole buffer, they would no
    // longer test short reads. There are 9000 bytes to give, so the 1000 can only come from the
    // chunk limit.
    char probe[8192];
    EXPECT_EQ(TrickleDevice(pattern(9000), 1000).read(probe, sizeof probe), 1000)
        << "fixture reads short";
}

TEST(FileCrypt, FailureLeavesTheDestinationAsItWas) {
    Folder f;
    f.put("plain", pattern(20000));

    QString why;
    f.put("dest", "previous");
    EXPECT_FALSE(file_crypt(f.path("missing"), f.path("dest"), "", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(f.get("dest"), "previous");

    EXPECT_FALSE(file_crypt(f.path("missing"), f.path("new"), "", &why));
    EXPECT_FALSE(QFile::exists(f.path("new"))) << "destination created before the source opened";

    // The source is fine here, so the failure comes from the destination, whose directory does not
    // exist.
    EXPECT_FALSE(file_crypt(f.path("plain"), f.path("no/such/dir/dest"), "", &why));

    // A read failing in the second block must not leave a stored file cut short.
    TrickleDevice failing(pattern(20000), 4096, 12000);
    EXPECT_FALSE(file_crypt(failing, f.path("dest"), "", &why));
    EXPECT_TRUE(why.contains("device gave up")) << qPrintable(why);
    EXPECT_EQ(f.get("dest"), "previous");
    // Also shows that neither "new" nor a temporary file from the failed calls stayed in the
    // folder.
    EXPECT_EQ(f.entries(), QStringList({"dest", "plain"})) << "no partial file left behind";
}

// The last argument selects writing straight into the existing file. The old content is then lost
// as soon as writing starts, so a failure cannot restore it and the file is removed instead. The
// default mode keeps the old file.
TEST(FileCrypt, AWorkingCopyIsRewrittenInPlaceAndRemovedWhenCutShort) {
    Folder f;
    const QByteArray plain = pattern(20000);
    f.put("work", "older working copy, longer than nothing");
    // The inode tells a rewritten file from a new one put in its place under the same name, which
    // the content alone could not.
    const auto inode = [&] { return file_stamp(f.path("work")).inode; };
    const quint64 before = inode();
    TrickleDevice whole(plain, 4096);
    // A caller that does not want the reason may pass a null pointer for it.
    ASSERT_TRUE(file_crypt(whole, f.path("work"), "", nullptr, true));
    EXPECT_EQ(inode(), before); // the same file, no new one made
    EXPECT_EQ(file_crypt_bytes(f.get("work"), ""), plain);

    QString why;
    TrickleDevice failing(plain, 4096, 12000);
    EXPECT_FALSE(file_crypt(failing, f.path("work"), "", &why, true));
    EXPECT_TRUE(why.contains("device gave up")) << qPrintable(why);
    EXPECT_FALSE(QFile::exists(f.path("work"))) << "half a task left as the working copy";
}

class ProtectedFilesTest : public CoreFixture {
protected:
    ProtectedFilesTest() {
        needs.rebuild = [this] { ++rebuilds; };
        needs.find = [this](const QString& name) {
            looked_up << name;
            const QString path = home.file("attach/") + name;
            // An empty path is how the lookup says that it does not know the template.
            return QFile::exists(path) ? path : QString();
        };
    }

    void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(bytes);
    }
    static QByteArray get(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A template the owner picked, outside the data home.
    QString picked(const QString& name, const QByteArray& bytes) {
        QDir(tmp.path()).mkpath("picked");
        const QString path = tmp.filePath("picked/" + name);
        put(path, bytes);
        return path;
    }
    // Checks both places a failure is reported to: the problems of the message and the error log.
    void expect_no_failure() {
        EXPECT_EQ(ws.errors, "");
        EXPECT_TRUE(core.logs.error_memo.empty())
            << qPrintable(core.logs.error_memo.lines().join('|'));
    }

    // Has to stay above pf, because members are initialised in the order they are declared and pf
    // is built from it. The tests change needs later and pf follows, so pf works on this object
    // and not on a copy.
    orv::test::FakeFileNeeds needs;
    ProtectedFiles pf{core, needs};
    int rebuilds = 0;
    QStringList looked_up;
};

TEST_F(ProtectedFilesTest, StoredTaskOpensToTheEditorLines) {
    const QStringList lines{"Quote", "[]", "Dear [firstnm],", "Grüße aus Köln", ""};
    // The literal is split after \x9f because the next letter, e, is a hex digit and would be
    // taken into the escape. The last, empty editor line accounts for the second CRLF at the end.
    const QByteArray plain = "Quote\r\n[]\r\nDear [firstnm],\r\nGr\xc3\xbc\xc3\x9f"
                             "e aus K\xc3\xb6ln\r\n\r\n";
    for (const QByteArray& key : {QByteArray(), QByteArray("orvane")}) {
        SCOPED_TRACE(key.toStdString());
        needs.key = key;
        const QString dest = home.file("tasks/user1.ovc");

        // In "gui" mode the file is made from the lines passed in, each closed with CRLF and
        // written as UTF-8.
        pf.store_task_file(dest, "gui", ws.errors, lines);
        EXPECT_EQ(get(dest), file_crypt_bytes(plain, key));

        // Makes sure that the lines read back come from opening the stored file and not from what
        // an earlier step left in the working copy.
        put(pf.task_working_copy(), "stale");
        ASSERT_TRUE(pf.open_task_file(dest, ws.errors));
        QStringList back;
        ASSERT_TRUE(read_lines(pf.task_working_copy(), back));
        EXPECT_EQ(back, lines);
    }
    // One rebuild for each of the two stores; opening a task does not rebuild the index.
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(ui.boxes.isEmpty());
    expect_no_failure();
}

// In "direct" mode the working copy's bytes are enciphered untouched. The text here has no final
// CRLF and none is added, and the lines passed in are ignored.
TEST_F(ProtectedFilesTest, DirectStoreEnciphersTheWorkingCopyAsWritten) {
    settings.support_popupmsgs = true;
    put(pf.task_working_copy(), "Label\r\n[lock]\r\nBody");
    const QString dest = home.file("tasks/user7.ovc");

    pf.store_task_file(dest, "direct", ws.errors, {"editor text must not be used"});

    EXPECT_EQ(get(dest), file_crypt_bytes("Label\r\n[lock]\r\nBody", ""));
    EXPECT_EQ(ui.boxes,
              QStringList{"Encrypting :" + home.file("tasks/working.ovc") + " to " + dest});
    EXPECT_EQ(rebuilds, 1);
    expect_no_failure();
}

// Four characters are cut whatever they are: "offer.htm" gives "offer.ovc", but "offer.html"
// leaves "offer." and gives "offer..ovc". A name of just four characters leaves nothing, so the
// last two rows are stored under the same name.
TEST_F(ProtectedFilesTest, ImportStoresUnderTheNameLessFourCharactersPlusOvc) {
    const struct {
        const char* source;
        const char* stored;
    } rows[] = {{"offer.htm", "offer.ovc"},
                {"offer.html", "offer..ovc"},
                {"a.ht", ".ovc"},
                {"abcd", ".ovc"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.source);
        // The source name is part of the content, so the last row shows that it replaced what the
        // row before it stored as ".ovc".
        const QByteArray plain = QByteArray("<html>[co_name] ") + r.source + "</html>";
        const QString source = picked(r.source, plain);
        ui.boxes.clear();

        pf.import_protected_file(source, ws.errors);

        EXPECT_EQ(get(home.file("attach/") + r.stored), file_crypt_bytes(plain, ""));
        EXPECT_EQ(ui.boxes,
                  QStringList{"File: " + source + " has been successfully added to Orvane"});
    }
    EXPECT_EQ(settings.attach_path, QStringList{home.file("attach/")})
        << "\"Use local\" on an empty list";
    EXPECT_EQ(rebuilds, 4);
    expect_no_failure();
}

TEST_F(ProtectedFilesTest, ImportGoesToTheFirstAttachmentDirectory) {
    const QString shared = tmp.filePath("shared docs");
    QDir().mkpath(shared);
    const QString source = picked("offer.htm", "<html>offer</html>");

    settings.attach_path = {shared, home.file("attach/")}; // no trailing "/" on the first
    pf.import_protected_file(source, ws.errors);
    // A "/" is put between the directory and the name when the setting lacks one.
    EXPECT_EQ(get(shared + "/offer.ovc"), file_crypt_bytes("<html>offer</html>", ""));
    EXPECT_FALSE(exists("attach/offer.ovc"));

    settings.attach_path = {"", shared}; // an empty first line means the local folder
    pf.import_protected_file(source, ws.errors);
    EXPECT_EQ(get(home.file("attach/offer.ovc")), file_crypt_bytes("<html>offer</html>", ""));
    // A list whose first line is empty is left as it is, whereas an empty list gets the local
    // folder written into it.
    EXPECT_EQ(settings.attach_path, QStringList({"", shared}));
    expect_no_failure();
}

TEST_F(ProtectedFilesTest, ImportedTemplateOpensAndReplacesTheOlderOne) {
    needs.key = "orvane";
    pf.import_protected_file(picked("offer.htm", "<html>first version</html>"), ws.errors);
    // Shorter than the first version, so leftovers of the older file would show in the opened
    // template.
    pf.import_protected_file(picked("offer.htm", "<html>second</html>"), ws.errors);

    ASSERT_TRUE(pf.open_html_template("offer", ws.errors));
    EXPECT_EQ(get(pf.template_working_copy()), "<html>second</html>");
    EXPECT_EQ(get(home.file("create/working.ovc")), "<html>second</html>");
    expect_no_failure();
}

// Only a name without an extension gets ".ovc" added: "offer" is looked up as "offer.ovc", while
// "offer.htm" is looked up unchanged. The three files differ in content, so the working copy tells
// which one was opened.
TEST_F(ProtectedFilesTest, TemplateNameWithoutExtensionIsLookedUpAsOvc) {
    put(home.file("attach/offer.ovc"), file_crypt_bytes("ovc", ""));
    put(home.file("attach/offer.htm"), file_crypt_bytes("htm", ""));
    put(home.file("attach/offer.v2.ovc"), file_crypt_bytes("v2", ""));
    const struct {
        const char* name;
        const char* looked_up;
        const char* opened;
    } rows[] = {{"offer", "offer.ovc", "ovc"},
                {"offer.ovc", "offer.ovc", "ovc"},
                {"offer.htm", "offer.htm", "htm"},
                {"offer.v2.ovc", "offer.v2.ovc", "v2"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        looked_up.clear();
        ASSERT_TRUE(pf.open_html_template(r.name, ws.errors));
        EXPECT_EQ(looked_up, QStringList{r.looked_up});
        EXPECT_EQ(get(pf.template_working_copy()), r.opened);
    }
    expect_no_failure();
}

TEST_F(ProtectedFilesTest, IndexedPathWithSpacesOpens) {
    const QString dir = tmp.filePath("my docs/");
    QDir().mkpath(dir);
    put(dir + "offer.ovc", file_crypt_bytes("spaced", ""));
    // The lookup hands back the path with each space written as "^", and opening has to turn them
    // back before it reaches for the file.
    needs.find = [&](const QString&) { return QString(dir + "offer.ovc").replace(' ', '^'); };
    ASSERT_TRUE(pf.open_html_template("offer", ws.errors));
    EXPECT_EQ(get(pf.template_working_copy()), "spaced");
    expect_no_failure();
}

// A name that is not found is the message's fault and not the drive's: it is a "Create" problem
// with a warning in the logs, and no box appears even with pop-ups on. The working copy keeps its
// older content.
TEST_F(ProtectedFilesTest, UnknownTemplateIsAProblemOfTheMessage) {
    settings.support_popupmsgs = true;
    put(pf.template_working_copy(), "previous");

    EXPECT_FALSE(pf.open_html_template("nosuch", ws.errors));

    EXPECT_EQ(ws.errors, "\r\n\"Create : Unknown HTML template [nosuch]\",");
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList{"Warning: Unknown template [GOP1]"});
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList{"Warning: Unknown template [GOP1]"});
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(get(pf.template_working_copy()), "previous");
}

// Each operation's failed file step: the "Import" problem with its code, the line in the warning
// and trace logs, the error box only with pop-ups on, no success box, no index rebuild, and the
// working copy that was to be filled keeps what it held.
struct FailureRow {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    std::function<std::optional<bool>(ProtectedFiles&, orv::test::FakeFileNeeds&, Core&,
                                      QTemporaryDir&, QString&)>
        act;
    QString code, log_line, box_text;
    // Relative to the data home; empty when the row has no working copy to check.
    QString kept; // working copy that must keep its content
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const FailureRow& r, std::ostream* os) {
    *os << r.name;
}

// The table is built before any fixture exists, so its functions capture nothing and get what they
// work on as arguments. Operations that return nothing hand back an empty optional, the others
// their result.
const FailureRow kFailures[] = {
    {"import_missing_source",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds&, Core&, QTemporaryDir& t, QString& problems) {
         pf.import_protected_file(t.filePath("missing.htm"), problems);
         return std::optional<bool>();
     },
     "FOE1", "Global Error: File access failed [FOE1]",
     "File Output Error [FOE1] - Please contact tech tech support", ""},
    {"import_into_missing_folder",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds&, Core& core, QTemporaryDir& t,
        QString& problems) {
         core.store.change([&t](Settings& s) { s.attach_path = {t.filePath("gone/")}; });
         // The source is the task working copy, which the test has just written, so only the
         // missing target folder can make this fail.
         pf.import_protected_file(core.home.file("tasks/working.ovc"), problems);
         return std::optional<bool>();
     },
     "FOE1", "Global Error: File access failed [FOE1]",
     "File Output Error [FOE1] - Please contact tech tech support", ""},
    {"store_into_missing_folder",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds&, Core&, QTemporaryDir& t, QString& problems) {
         pf.store_task_file(t.filePath("gone/user1.ovc"), "direct", problems);
         return std::optional<bool>();
     },
     "STO1", "Global Error: Drive access error [STO1]",
     "Task Output Error [STO1] - please contact tech tech support", "tasks/working.ovc"},
    {"store_without_working_copy",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds&, Core& core, QTemporaryDir&,
        QString& problems) {
         // Takes away the file the test wrote, so "direct" mode has nothing to read. That is also
         // why this row names no copy to be kept.
         QFile::remove(pf.task_working_copy());
         pf.store_task_file(core.home.file("tasks/user1.ovc"), "direct", problems);
         return std::optional<bool>();
     },
     "STO1", "Global Error: Drive access error [STO1]",
     "Task Output Error [STO1] - please contact tech tech support", ""},
    {"store_index_rebuild_throws",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds& needs, Core& core, QTemporaryDir&,
        QString& problems) {
         // A failure of the index rebuild is reported with the same code as a failure to write the
         // task file.
         needs.rebuild = [] { throw FileError("attach/attach.txt", "disk full"); };
         pf.store_task_file(core.home.file("tasks/user1.ovc"), "direct", problems);
         return std::optional<bool>();
     },
     "STO1", "Global Error: Drive access error [STO1]",
     "Task Output Error [STO1] - please contact tech tech support", "tasks/working.ovc"},
    {"template_file_gone",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds& needs, Core&, QTemporaryDir& t,
        QString& problems) {
         // The lookup succeeds but names a file that does not exist, as an index that is out of
         // date would.
         needs.find = [&t](const QString&) { return t.filePath("gone.ovc"); };
         return std::optional<bool>(pf.open_html_template("gone", problems));
     },
     "GOP2", "Global Error: Drive access error [GOP2]",
     "File Import Error [GOP2] - please call tech support!", "create/working.ovc"},
    {"template_lookup_throws",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds& needs, Core&, QTemporaryDir&,
        QString& problems) {
         // The return type is spelled out because a lambda that only throws would be deduced to
         // return void and would not fit the callback.
         needs.find = [](const QString&) -> QString {
             throw FileError("attach/attach.txt", "gone");
         };
         return std::optional<bool>(pf.open_html_template("offer", problems));
     },
     "GOP2", "Global Error: Drive access error [GOP2]",
     "File Import Error [GOP2] - please call tech support!", "create/working.ovc"},
    {"task_file_missing",
     [](ProtectedFiles& pf, orv::test::FakeFileNeeds&, Core&, QTemporaryDir& t, QString& problems) {
         return std::optional<bool>(pf.open_task_file(t.filePath("user9.ovc"), problems));
     },
     "GTO1", "Global Error: Drive access error [GTO1]",
     "Task Import Error [GTO1] - please call tech support!", "tasks/working.ovc"},
};

class ProtectedFilesFailure : public ProtectedFilesTest,
                              public ::testing::WithParamInterface<std::tuple<FailureRow, bool>> {};

TEST_P(ProtectedFilesFailure, ReportsTheDriveProblem) {
    const auto& [row, popups] = GetParam();
    settings.support_popupmsgs = popups;
    put(pf.task_working_copy(), "previous task");
    put(pf.template_working_copy(), "previous template");
    // Read after both working copies were filled, so there is known content to compare with.
    const QByteArray kept_before = row.kept.isEmpty() ? QByteArray() : file_bytes(row.kept);

    std::optional<bool> result;
    // Two rows throw from a callback. ProtectedFiles has to catch that and turn it into a report,
    // as its callers get no exception.
    ASSERT_NO_THROW(result = row.act(pf, needs, core, tmp, ws.errors));

    // Only the opening operations return a result, and after a failure it must be false.
    if (result) {
        EXPECT_FALSE(*result);
    }
    EXPECT_EQ(
        ws.errors,
        "\r\n\"Import : Global Error: Cannot access drive, Please check your computer and call "
        "tech support [" +
            row.code + "]\",");
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList{row.log_line});
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList{row.log_line});
    // Pop-ups decide only about the box; the problem and both log lines are expected either way.
    EXPECT_EQ(ui.record.filter("box error: "),
              popups ? QStringList{"box error: " + row.box_text} : QStringList());
    EXPECT_TRUE(ui.record.filter("successfully added").isEmpty());
    // No row may reach the counting callback. The row whose rebuild throws has replaced it, so it
    // leaves the count at 0 as well.
    EXPECT_EQ(rebuilds, 0);
    if (!row.kept.isEmpty()) {
        EXPECT_EQ(file_bytes(row.kept), kept_before);
    }
}

// Each of the eight rows runs with pop-ups off and on, which makes sixteen tests.
INSTANTIATE_TEST_SUITE_P(EachOperation, ProtectedFilesFailure,
                         ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& row) {
                             // Gives names such as "template_file_gone_quiet", so a failing case
                             // can be told and run by its name.
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) ? "_popups" : "_quiet");
                         });

} // namespace
} // namespace orv::test
