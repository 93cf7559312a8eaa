#include "core/files.h"
#include "core/logs.h"

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(WriteLines, SameBytesLeaveTheFileAloneOtherBytesReplaceIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ovc");
    write_lines(path, {"one", "two"});
    const FileStamp first = file_stamp(path);
    write_lines(path, {"one", "two"});
    EXPECT_EQ(file_stamp(path), first); // no new file for an unchanged save
    write_lines(path, {"one", "three"});
    EXPECT_NE(file_stamp(path).inode, first.inode);
    QStringList back;
    ASSERT_TRUE(read_lines(path, back));
    EXPECT_EQ(back, QStringList({"one", "three"}));
}

TEST(WriteLines, WhatIsReadBackIsWhatADiskReadGives) {
    QTemporaryDir dir;
    const QString path = dir.filePath("b.ovc");
    // A value with a line break in it reads back as two lines, from memory as from the disk.
    write_lines(path, {"a\rb", QString::fromUtf8("caf\xC3\xA9")});
    QStringList back;
    ASSERT_TRUE(read_lines(path, back));
    EXPECT_EQ(back, QStringList({"a", "b", QString::fromUtf8("caf\xC3\xA9")}));

    // Someone else's edit is seen, never the remembered lines.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("edited by hand\r\nsecond line\r\n");
    f.close();
    ASSERT_TRUE(read_lines(path, back));
    EXPECT_EQ(back, QStringList({"edited by hand", "second line"}));
}

} // namespace

namespace {

TEST(WriteLines, ALongListIsWrittenWholeAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    QStringList lines;
    for (int i = 0; i < 60'000; ++i)
        lines.append(QStringLiteral("trace line %1 with some text").arg(i));
    write_lines(path, lines); // beyond the size written in one piece
    QStringList back;
    ASSERT_TRUE(read_lines(path, back));
    EXPECT_EQ(back, lines);
}

TEST(LogList, TheTraceKeepsItsNewestLinesAndSaysSo) {
    LogList log;
    log.set_limit(8);
    for (int i = 0; i < 20; ++i)
        log.add(QString::number(i));
    ASSERT_LE(log.size(), 9);
    EXPECT_EQ(log.lines().last(), "19");
    EXPECT_TRUE(log.lines().first().startsWith("[... "));
}

} // namespace

namespace {

TEST(WriteLinesKeepingPrevious, NeverDestroysTheOnlyCompleteVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.adf");
    write_lines_keeping_previous(path, {"v1"});
    // A spare that is a second name of the file itself is not written into.
    ASSERT_EQ(
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + "~").constData()), 0);
    // Left over from a save cut short between its two renames.
    ASSERT_EQ(
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + "~~").constData()), 0);
    write_lines_keeping_previous(path, {"v2"});
    QStringList back;
    ASSERT_TRUE(read_lines(path, back));
    EXPECT_EQ(back, QStringList{"v2"});
    QFile prev(path + "~");
    ASSERT_TRUE(prev.open(QIODevice::ReadOnly));
    EXPECT_EQ(prev.readAll(), "v1\r\n");
    EXPECT_FALSE(QFile::exists(path + "~~"));
    // A shorter version leaves nothing of the longer one behind.
    write_lines_keeping_previous(path, {"a much longer third version"});
    write_lines_keeping_previous(path, {"4"});
    QFile now(path);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "4\r\n");
}

} // namespace

namespace {

int mode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A home made by an older version, or copied with the usual modes, becomes private at the next
// start; what the owner linked in or keeps beside the program's folders is left alone.
TEST(DataHomeEnsure, EveryFolderOfTheProgramIsPrivateAlsoInAnExistingHome) {
    QTemporaryDir dir, shared;
    const QString h = dir.path() + "/home/";
    for (const char* sub : {"tasks/sales_desk", "attach/brochures/2026", "outbox/damaged", "create",
                            "data", "photos"})
        ASSERT_TRUE(QDir().mkpath(h + sub));
    for (const char* sub : {"", "tasks", "tasks/sales_desk", "attach/brochures/2026", "outbox",
                            "outbox/damaged", "create", "data", "photos"})
        ::chmod(QFile::encodeName(h + sub).constData(), 0755);
    ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
    ASSERT_TRUE(QFile::link(shared.path(), h + "attach/shared"));

    QString why;
    ASSERT_TRUE(DataHome(h).ensure(&why)) << qPrintable(why);
    for (const char* sub : {"", "tasks", "tasks/sales_desk", "attach", "attach/brochures",
                            "attach/brochures/2026", "outbox", "outbox/damaged", "create", "data"})
        EXPECT_EQ(mode_of(h + sub), 0700) << sub;
    EXPECT_EQ(mode_of(shared.path()), 0755);
    EXPECT_EQ(mode_of(h + "photos"), 0755);

    const QString fresh = dir.path() + "/fresh/";
    ASSERT_TRUE(DataHome(fresh).ensure(&why)) << qPrintable(why);
    for (const char* sub : {"", "tasks", "attach", "create", "data"})
        EXPECT_EQ(mode_of(fresh + sub), 0700) << sub;
}

} // namespace

// In a pass a file is looked at once: a change from outside waits for the next pass, what the
// program writes itself is seen at once, its folder too.
TEST(PassLook, EachFileIsLookedAtOnceAPassAndWhatTheProgramWritesAgain) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const auto outside = [&](const QByteArray& bytes) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto read = [&] {
        QStringList lines;
        read_lines(a, lines);
        return lines;
    };
    write_lines(a, {"one"});
    {
        const PassLook look;
        EXPECT_EQ(read(), QStringList({"one"}));
        const FileStamp folder = file_stamp(dir.path());
        outside("two, from outside\r\n");
        EXPECT_EQ(read(), QStringList({"one"}));
        write_lines(dir.filePath("b.txt"), {"new"});
        EXPECT_NE(file_stamp(dir.path()), folder);
        write_lines(a, {"three"});
        EXPECT_EQ(read(), QStringList({"three"}));
        outside("four\r\n");
        EXPECT_EQ(read(), QStringList({"three"}));
    }
    EXPECT_EQ(read(), QStringList({"four"}));
    const PassLook next;
    EXPECT_EQ(read(), QStringList({"four"}));
    outside("five, told\r\n");
    file_changed(a);
    EXPECT_EQ(read(), QStringList({"five, told"}));
}
