// The start at logon: one entry for the user, owned by the data home it names.
#include "assist/autostart.h"

#include "core/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

class StartAtLogonEntry : public ::testing::Test {
protected:
    StartAtLogonEntry() : saved_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    ~StartAtLogonEntry() override { qputenv("XDG_CONFIG_HOME", saved_); }

    // A data home that exists: it has its main data file.
    QString home(const char* name) {
        const QString h = dirs.path() + u'/' + QLatin1String(name) + u'/';
        QDir().mkpath(h);
        write_text(h + QStringLiteral("0A5.adf"), QStringLiteral("[SYS]\r\n"));
        return h;
    }
    QString entry() const {
        QString text;
        return read_text_file(autostart_file(), text) ? text : QStringLiteral("<none>");
    }

    QTemporaryDir config, dirs;
    QByteArray saved_;
};

TEST_F(StartAtLogonEntry, TheEntryBelongsToTheHomeItNames) {
    const QString a = home("jane's home"), b = home("test");
    const QString program = QStringLiteral("/opt/orvane/bin/orvane");
    EXPECT_EQ(autostart_file(), config.path() + "/autostart/Orvanerev1_1.desktop");

    EXPECT_EQ(apply_autostart(true, program, a).change, AutostartChange::Written);
    EXPECT_TRUE(entry().contains("\nExec=\"/opt/orvane/bin/orvane\" --home \"" + a + "\"\n"))
        << qPrintable(entry());
    EXPECT_EQ(autostart_home(), a);
    EXPECT_EQ(apply_autostart(true, program, a.chopped(1)).change, AutostartChange::Unchanged);

    // A second home with the switch on, or off, leaves the first one's entry alone.
    const AutostartResult other = apply_autostart(true, program, b);
    EXPECT_EQ(other.change, AutostartChange::OtherHome);
    EXPECT_EQ(other.detail, QDir(a).canonicalPath() + u'/');
    EXPECT_EQ(apply_autostart(false, program, b).change, AutostartChange::OtherHome);
    EXPECT_EQ(autostart_home(), a);

    // A program that moved is followed; the owner's switch off removes the entry.
    EXPECT_EQ(apply_autostart(true, QStringLiteral("/usr/bin/orvane"), a).change,
              AutostartChange::Written);
    EXPECT_TRUE(entry().contains("Exec=\"/usr/bin/orvane\""));
    EXPECT_EQ(apply_autostart(false, program, a).change, AutostartChange::Removed);
    EXPECT_FALSE(QFile::exists(autostart_file()));
    EXPECT_EQ(apply_autostart(false, program, a).change, AutostartChange::Unchanged);
}

TEST_F(StartAtLogonEntry, AnEntryWhoseHomeIsGoneOrUnnamedIsTakenOver) {
    const QString a = home("a");
    QDir().mkpath(config.path() + "/autostart");
    struct Row {
        const char* name;
        QString text;
    } rows[] = {
        // Written before the entry named its home: the home is read from Exec.
        {"older entry of a deleted test home",
         "[Desktop Entry]\nExec=\"/build/orvane\" --home \"/tmp/gone-42/\"\n"},
        {"no home at all", "[Desktop Entry]\nExec=orvane\n"},
    };
    for (const Row& r : rows) {
        write_text(autostart_file(), r.text);
        EXPECT_EQ(apply_autostart(true, QStringLiteral("/usr/bin/orvane"), a).change,
                  AutostartChange::Written)
            << r.name;
        EXPECT_EQ(autostart_home(), a) << r.name;
    }
    // An older entry of a home that still exists is that home's.
    const QString b = home("b");
    write_text(autostart_file(),
               "[Desktop Entry]\nExec=\"/usr/bin/orvane\" --home \"" + b + "\"\n");
    EXPECT_EQ(apply_autostart(true, QStringLiteral("/usr/bin/orvane"), a).change,
              AutostartChange::OtherHome);
}

} // namespace
