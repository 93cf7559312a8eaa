/*
 * Checks content_type_for against a table of extensions, then against inputs that match no entry.
 * The loops feed each extension in as written and in capitals, and both must give the type of its
 * row. Inputs without an entry must come back as application/octet-stream and not as an empty
 * type.
 */
#include "mail/content_types.h"

#include "printers.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <utility>

using namespace orv;

namespace {

TEST(ContentTypeFor, KnowsEachExtensionInAnyCase) {
    // Extensions are given with their leading dot, and several may share a type, so each pair
    // holds a list.
    const std::pair<const char*, QStringList> table[] = {
        {"text/html", {".html", ".htm"}},
        {"text/plain", {".txt"}},
        {"text/x-setext", {".etx"}},
        {"text/tab-separated-values", {".tsv"}},
        {"text/sgml", {".sgml"}},
        {"text/x-speech", {".talk"}},
        {"text/css", {".css"}},
        {"application/dsssl", {".dsssl"}},
        {"image/gif", {".gif"}},
        {"image/x-xbitmap", {".xbm"}},
        {"image/x-xpixmap", {".xpm"}},
        {"image/x-png", {".pgn"}},
        {"image/ief", {".ief"}},
        {"image/jpeg", {".jpeg", ".jpg", ".jpe"}},
        {"image/tiff", {".tiff", ".tif"}},
        {"image/x-rgb", {".rgb"}},
        {"image/g3fax", {".g3f"}},
        {"image/x-xwindowdump", {".xwd"}},
        {"image/x-pict", {".pict"}},
        {"image/x-ms-bmp", {".bmp"}},
        {"image/x-cmu-raster", {".ras"}},
        {"image/x-photo-cd", {".pcd"}},
        {"image/cgm", {".cgm"}},
        {"image/x-cals", {".cal"}},
        {"image/fif", {".fif"}},
        {"image/x-mgx-dsf", {".dsf"}},
        {"image/x-cmx", {".cmx"}},
        {"image/wavelet", {".wi"}},
        {"image/x-dwg", {".dwg"}},
        {"image/x-dxf", {".dxf"}},
        {"image/x-svf", {".svf"}},
        {"audio/basic", {".snd", ".au", ".pcm"}},
        {"audio/x-aiff", {".aif", ".aiff", ".aifc"}},
        {"audio/x-wav", {".wav"}},
        {"audio/x-mpeg", {".mpa", ".abs", ".mpega"}},
        {"audio/x-mpeg-2", {".mp2a", ".mpa2"}},
        {"audio/voxware", {".vox"}},
        {"application/x-pn-realaudio", {".ra", ".ram"}},
        {"application/ven.music-niff", {".niff"}},
        {"x-music/x-pn-realaudio", {".midi"}},
        {"video/mpeg", {".mpeg", ".mpg", ".mpe"}},
        {"video/mpeg-2", {".mpv2", ".mp2v"}},
        {"video/quicktime", {".qt", ".mov"}},
        {"video/x-msvideo", {".avi"}},
        {"video/x-sgi-movie", {".sgi"}},
        {"video/vdo", {".vdo"}},
        {"video/vivo", {".viv"}},
        {"application/postscript", {".ai", ".eps", ".ps"}},
        {"application/rtf", {".rtf"}},
        {"application/pdf", {".pdf"}},
        {"application/zip", {".zip"}},
        {"application/octet-stream", {".exe"}},
        {"text/x-javascript", {".js", ".ls", ".mocha"}},
        {"application/x-perl", {".pl"}},
        {"application/mspowerpoint", {".ppz"}},
        {"application/x-olescript", {".axs"}},
        {"application/x-oleobject", {".ods"}},
        {"application/ms-powerpoint", {".ppt"}},
        {"model/vrml", {".wrl", ".vrml"}},
        {"x-world/xvreaml", {".vrw"}},
        {"application/x-p3d", {".p3d"}},
        {"application/iges", {".igs"}},
        {"drawing/x-dwf", {".dwf"}},
    };
    // Counts extensions and not types, so the image/jpeg row with its three extensions adds three.
    int n = 0;
    for (const auto& [type, exts] : table)
        for (const QString& e : exts) {
            ++n;
            EXPECT_EQ(content_type_for(e), type) << qPrintable(e);
            EXPECT_EQ(content_type_for(e.toUpper()), type) << qPrintable(e);
        }
    // The table above holds 84 extensions. The count makes an entry lost by accident show up, and
    // adding one means raising this number.
    EXPECT_EQ(n, 84);
    // Some of these come close to known entries and still fall back: pdf lacks the dot, .pdf. has
    // one too many, .p3 is the start of .p3d and .mid that of .midi, so the whole extension has to
    // match. The .exe row gives this same type, so its result cannot be told from the fallback.
    for (const char* e : {"", ".", ".docx", "pdf", ".pdf.", ".png", ".mid", ".tar.gz", ".p3"})
        EXPECT_EQ(content_type_for(QString::fromLatin1(e)), "application/octet-stream") << e;
}

} // namespace
