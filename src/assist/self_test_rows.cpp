/*
 * Keeps the label texts for the self-test rows and switches checking on through the settings
 * store.
 */
#include "assist/self_test_rows.h"

#include "assist/switch_reactions.h"

namespace orv {

void SelfTestRows::set_labels(const QString& pop3, const QString& creating,
                              const QString& processing) {
    pop3_label = pop3;
    creating_label = creating;
    processing_label = processing;
}

void SelfTestRows::enable_checking() {
    // Calls set_monitor instead of writing the flag itself.
    store_.change([this](Settings& s) { reactions_.set_monitor(s, true); });
}

} // namespace orv
