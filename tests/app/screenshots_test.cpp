// --screenshots, which makes the pictures under docs/: each one it saves, on a filled-in home and
// on a new one (where the install wizard opens by itself), and no picture in docs/ that it does
// not make.
#include "program.h"
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace orv::test {
namespace {

const QStringList kPictures = {"panel-assistant.png", "panel-cmds.png",     "panel-company.png",
                               "panel-controls.png",  "panel-items.png",    "panel-logs.png",
                               "panel-outmsg.png",    "panel-personal.png", "panel-runtime.png",
                               "panel-server.png",    "panel-tasks.png",    "panel-test-reply.png",
                               "panel-test.png",      "panel-watch.png",    "window-docked.png",
                               "window-undocked.png", "wizard-welcome.png"};

// Width and height from a PNG's header chunk; 0 x 0 when it is no PNG.
QSize png_size(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    return QSize(int(qFromBigEndian<quint32>(head.constData() + 16)),
                 int(qFromBigEndian<quint32>(head.constData() + 20)));
}

Ran screenshots(const QString& home, const QString& dir, const QString& config) {
    return run_program(
        {"--home", home, "--screenshots", dir}, {},
        {"QT_QPA_PLATFORM=offscreen", "ORVANE_SECRET_SERVICE=off", "XDG_CONFIG_HOME=" + config});
}

TEST(Screenshots, EachPictureOfTheDocsIsSavedOnAFilledInHomeAndANewOne) {
    QTemporaryDir tmp;
    const QString sample = tmp.path() + "/sample";
    ASSERT_TRUE(copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), sample));
    for (const QString& home : {sample, tmp.path() + "/new"}) {
        SCOPED_TRACE(qPrintable(home));
        const QString dir = home + "-shots";
        const Ran r = screenshots(home, dir, tmp.path() + "/config");
        ASSERT_EQ(r.code, 0) << r.err.constData();
        EXPECT_EQ(QDir(dir).entryList({"*.png"}, QDir::Files, QDir::Name), kPictures);
        for (const QString& name : kPictures) {
            const QSize s = png_size(dir + u'/' + name);
            EXPECT_GE(s.width(), 250) << qPrintable(name);
            EXPECT_GE(s.height(), 600) << qPrintable(name);
        }
    }
    // The new home's wizard was only looked at: its welcome page saves nothing of the owner's.
    QFile adf(tmp.path() + "/new/0A5.adf");
    ASSERT_TRUE(adf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(adf.readAll().contains("username=\r\n"));
}

TEST(Screenshots, EveryPictureInTheDocsIsOneItMakes) {
    const QStringList docs = QDir(QStringLiteral(ORVANE_SOURCE_DIR "/docs"))
                                 .entryList({"*.png"}, QDir::Files, QDir::Name);
    EXPECT_EQ(docs, kPictures);
}

} // namespace
} // namespace orv::test
