// libFuzzer target for the message decoder: any bytes must parse without a crash, a hang or
// unbounded memory, leave only safe file names, and write back as clean CR LF mail.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   ninja -C build-fuzz fuzz_message
//   mkdir -p fuzz-corpus
//   build-fuzz/tests/mail/fuzz_message -timeout=10 -rss_limit_mb=2048 fuzz-corpus tests/data
//   tests/data/broken
//
// New inputs go to the first folder; tests/data seeds it and stays as it is.
#include "mail/incoming_message.h"
#include "mail/outgoing_message.h"

#include <cstddef>
#include <cstdint>

using orv::IncomingMessage;
using orv::OutgoingMessage;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool clean_crlf(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const IncomingMessage m(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)m.is_automatic();
    (void)m.message_info();
    for (const orv::MailPart& p : m.parts()) {
        if (p.is_text()) {
            for (const QString& line : p.lines)
                check(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
            continue;
        }
        check(!p.file_name.isEmpty() && !p.file_name.contains(u'/') &&
              !p.file_name.contains(u'\\') && !p.file_name.startsWith(u'.') &&
              p.file_name.toUtf8().size() <= 255);
        for (QChar c : p.file_name)
            check(c.unicode() >= 0x20);
    }
    // Decoded values from untrusted mail go out again in forwards: they must not break the bytes.
    check(clean_crlf(OutgoingMessage::copy_of(m).serialize()));
    return 0;
}
