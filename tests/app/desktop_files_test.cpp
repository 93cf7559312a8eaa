// The program as a desktop citizen: its launcher, icon, AppStream file, man page and unit as
// `cmake --install` lays them out, checked by the desktop's own validators where they are
// installed; and the help, the man page and the README naming the same options.
#include "app/options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Checks the files that make the program part of a desktop, and that its documentation agrees with
// its help. The fixture installs the build into a temporary prefix once, and its tests then only
// read that tree, directly or by running outside validators on it. The last test needs no
// installation: it takes the options from the help text and looks for them in the man page and the
// README of the source tree.
struct Tool {
    int code = -1;
    QString output;
};

// Standard output and standard error are merged, so a caller can demand that a tool printed
// nothing at all, and a failure shows everything it said. A crash gives -1, which no check for 0
// accepts.
Tool run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// A file that cannot be opened reads as empty text, so the caller's search for some content fails.
QString text_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class InstalledTree : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The outcome is stored and not checked here;
    // EveryFileGoesToItsPlace asserts the status and shows the output.
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        install_ = new Tool(run_tool(QStringLiteral("cmake"),
                                     {"--install", ORVANE_BUILD_DIR, "--prefix", prefix_->path()}));
    }
    static void TearDownTestSuite() {
        delete install_;
        // Deleting the QTemporaryDir also removes the installed tree, so nothing may use the
        // prefix after this.
        delete prefix_;
    }
    static QString path(const QString& relative) { return prefix_->path() + u'/' + relative; }
    static void need(const char* tool) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    }

    // Static because the suite's set-up and tear-down run without a test object; both pointers are
    // valid only between those two calls.
    static QTemporaryDir* prefix_;
    static Tool* install_;
};
QTemporaryDir* InstalledTree::prefix_ = nullptr;
Tool* InstalledTree::install_ = nullptr;

const char* kDesktop = "share/applications/org.orvane.Assist.desktop";
const char* kMetainfo = "share/metainfo/org.orvane.Assist.metainfo.xml";

TEST_F(InstalledTree, EveryFileGoesToItsPlace) {
    ASSERT_EQ(install_->code, 0) << qPrintable(install_->output);
    for (const char* f : {"bin/orvane", kDesktop, kMetainfo,
                          "share/icons/hicolor/scalable/apps/org.orvane.Assist.svg",
                          "share/man/man1/orvane.1", "share/systemd/user/orvane-assist.service"})
        EXPECT_TRUE(QFile::exists(path(QLatin1String(f)))) << f;
    // The launcher and the service name the installed program by its full path.
    const QRegularExpression exec(QStringLiteral("^Exec=\"?(/[^\"\\s]+/bin/orvane)\"?$"),
                                  QRegularExpression::MultilineOption);
    // The path must be absolute and end the line: Exec=/opt/x/bin/orvane matches, with or without
    // quotes, while Exec=orvane or a line with further arguments does not.
    EXPECT_TRUE(exec.match(text_of(path(QLatin1String(kDesktop)))).hasMatch());
    EXPECT_TRUE(text_of(path("share/systemd/user/orvane-assist.service")).contains("/bin/orvane"));
}

TEST_F(InstalledTree, TheLauncherPassesDesktopFileValidate) {
    need("desktop-file-validate");
    const Tool t =
        run_tool(QStringLiteral("desktop-file-validate"), {path(QLatin1String(kDesktop))});
    EXPECT_EQ(t.code, 0) << qPrintable(t.output);
    EXPECT_EQ(t.output.trimmed(), QString()); // not even a hint
}

TEST_F(InstalledTree, TheAppStreamFileAndTheTreePassAppstreamcli) {
    need("appstreamcli");
    // With --no-net the result does not depend on whether the addresses in the file can be
    // reached.
    const Tool file = run_tool(QStringLiteral("appstreamcli"),
                               {"validate", "--no-net", path(QLatin1String(kMetainfo))});
    EXPECT_EQ(file.code, 0) << qPrintable(file.output);
    const Tool tree =
        run_tool(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", prefix_->path()});
    EXPECT_EQ(tree.code, 0) << qPrintable(tree.output);
}

// The -ww option turns on all of groff's warnings and -z suppresses the formatted page, so
// whatever is printed is a diagnostic. The output is checked as well as the status because a
// warning alone need not change the status.
TEST_F(InstalledTree, TheManPageFormatsWithoutAWarning) {
    need("groff");
    const Tool t = run_tool(QStringLiteral("groff"),
                            {"-man", "-Tutf8", "-ww", "-z", path("share/man/man1/orvane.1")});
    EXPECT_EQ(t.code, 0);
    EXPECT_EQ(t.output, QString());
}

// A new option must reach --help, the man page and the README's synopsis together.
TEST(OptionDocs, HelpManPageAndReadmeNameTheSameOptionsAndVariables) {
    const QString help = usage_text();
    QString man = text_of(ORVANE_SOURCE_DIR "/docs/orvane.1");
    // Turns roff escapes into plain text, so that \-\-home\fR in the source is found as --home.
    man.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\fR"), QString());
    const QString readme = text_of(ORVANE_SOURCE_DIR "/README.md");
    const qsizetype start = readme.indexOf(QStringLiteral("## Command line"));
    ASSERT_GE(start, 0);
    // Only the section up to the next heading of the same level counts; an option mentioned
    // elsewhere in the README does not satisfy the check.
    const QString synopsis =
        readme.mid(start, readme.indexOf(QStringLiteral("\n## "), start + 5) - start);

    QStringList options;
    // The lookbehind refuses a match that starts inside a longer word or option, and the closing
    // \b keeps -h from matching the start of a longer word.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-h)\\b"));
    for (auto it = option.globalMatch(help); it.hasNext();) {
        const QString o = it.next().captured(1);
        if (!options.contains(o)) options << o;
    }
    // Guards the loop below, which would pass without checking anything if the pattern found no
    // options. Repeats were dropped above, so this counts distinct names.
    EXPECT_GE(options.size(), 11) << qPrintable(options.join(' '));
    for (const QString& o : options) {
        EXPECT_TRUE(man.contains(o)) << "man page lacks " << qPrintable(o);
        EXPECT_TRUE(synopsis.contains(o)) << "README lacks " << qPrintable(o);
    }
    for (const char* env : {"ORVANE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                            "ORVANE_SECRET_SERVICE", "DISPLAY", "WAYLAND_DISPLAY"}) {
        EXPECT_TRUE(help.contains(QLatin1String(env))) << env;
        EXPECT_TRUE(man.contains(QLatin1String(env))) << env;
        EXPECT_TRUE(synopsis.contains(QLatin1String(env))) << env;
    }
    for (const char* status : {"0", "1", "2", "3"}) {
        // The surrounding line break and spaces tie the digit to its own entry in the status list;
        // a bare "2" could turn up anywhere in the text.
        EXPECT_TRUE(help.contains(QStringLiteral("\n  %1  ").arg(QLatin1String(status)))) << status;
        EXPECT_TRUE(man.contains(QStringLiteral(".B %1\n").arg(QLatin1String(status)))) << status;
    }
}

} // namespace
