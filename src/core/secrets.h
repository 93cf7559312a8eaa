// Passwords in data files are never stored in clear. A secret goes to the desktop's secret store
// when one answers; otherwise it is enciphered (AES-256-GCM) with a per-user key kept outside the
// data home. A clear value from an older file is read as it stands.
#pragma once

#include <QString>
#include <optional>

namespace orv {

class SecretStore {
public:
    // `key_dir` holds the per-user key file; by default $XDG_CONFIG_HOME/orvane-assist.
    explicit SecretStore(QString key_dir = default_key_dir());

    static QString default_key_dir();

    // The text to store for `plain`. `slot` names the secret uniquely, "Section/key@where"; the
    // cipher binds the value to the part before "@".
    // An empty password stays empty. Returns nullopt (with `error`) when it cannot be protected.
    std::optional<QString> protect(const QString& plain, const QString& slot,
                                   QString* error = nullptr);
    // The password for a stored text. A text in neither protected form is a clear value of an
    // older file and is returned as it is. nullopt (with `error`) when it cannot be undone.
    std::optional<QString> unprotect(const QString& stored, const QString& slot,
                                     QString* error = nullptr);

    static bool is_protected(const QString& stored);
    // Which protection new saves use: "secret service" or "key file".
    QString method();

    // Turns the desktop store off (tests, and machines where it hangs).
    void use_secret_service(bool on) { service_wanted_ = on; }

private:
    bool service_answers();
    bool load_key(QString* error);

    QString key_dir_;
    QByteArray key_;
    bool service_wanted_ = true;
    std::optional<bool> service_ok_;
};

} // namespace orv
