#include "core/secrets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {
SecretStore key_file_store(const QString& dir) {
    SecretStore s(dir);
    s.use_secret_service(false);
    return s;
}
} // namespace

TEST(SecretsTest, KeyFileRoundTripAndNothingInClear) {
    QTemporaryDir dir;
    SecretStore s = key_file_store(dir.path() + "/cfg");
    EXPECT_EQ(s.method(), "key file");
    const auto stored = s.protect("s3cret pässword", "0A5.adf/Pop3/ServerPassword");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SecretStore::is_protected(*stored));
    EXPECT_FALSE(stored->contains("s3cret"));
    EXPECT_EQ(s.unprotect(*stored, "0A5.adf/Pop3/ServerPassword"), "s3cret pässword");

    // Two saves of one password differ (fresh nonce), both read back.
    EXPECT_NE(*s.protect("x", "slot"), *s.protect("x", "slot"));

    // A second store on the same key reads what the first wrote; the key file is the user's only.
    SecretStore again = key_file_store(dir.path() + "/cfg");
    EXPECT_EQ(again.unprotect(*stored, "0A5.adf/Pop3/ServerPassword"), "s3cret pässword");
    EXPECT_EQ(QFile::permissions(dir.path() + "/cfg/secret.key") & 0x0077, 0);
}

TEST(SecretsTest, ClearOlderValuesAndDamage) {
    QTemporaryDir dir;
    SecretStore s = key_file_store(dir.path());
    EXPECT_EQ(s.unprotect("plain-old", "slot"), "plain-old");
    EXPECT_EQ(s.protect("", "slot"), "");

    const QString stored = *s.protect("pw", "slot-a");
    QString why;
    EXPECT_EQ(s.unprotect(stored, "slot-b", &why), std::nullopt); // moved to another key
    EXPECT_FALSE(why.isEmpty());
    QString bad = stored;
    bad[bad.size() - 3] = bad[bad.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(s.unprotect(bad, "slot-a"), std::nullopt);
    EXPECT_EQ(s.unprotect("enc1:AAAA", "slot-a"), std::nullopt);

    // Another user's key cannot read it.
    QTemporaryDir other;
    SecretStore stranger = key_file_store(other.path());
    EXPECT_EQ(stranger.unprotect(stored, "slot-a"), std::nullopt);
}
