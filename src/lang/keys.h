// The bracketed keys of outgoing texts ([firstnm], [co_name], [price] ...) and the two scanners
// that find bracketed tokens in a text and hand them to the key and variable lookups.
#pragma once

#include "core/core.h"
#include "lang/stores.h"
#include "lang/variables.h"

namespace orv {

class Keys {
public:
    // `expander` expands the system texts and descriptions a key stands for; `counter` gives
    // [counter].
    Keys(Core& core, TextStore& texts, ItemStore& items, Variables& vars, TextExpander& expander,
         CounterStore& counter);

    // Replaces one whole token (brackets included) by its key's value; a value is itself tested
    // by the keys that follow in the table. True when the token changed.
    bool substitute_key(QString& token);
    // Every bracketed run of the text through the key and then the variable lookup. A run still
    // open at the end is kept as it stands.
    QString expand_keys(const QString& text);
    // One HTML template line: as expand_keys in template mode, where "[[" and "]]" stand for
    // brackets and a blank cancels an open token.
    QString expand_template_keys(const QString& line);

    // What the key panel and the command panel offer, in their order.
    static const QStringList& key_panel_entries();
    static const QStringList& command_panel_entries();

    bool template_mode = false; // on while expand_template_keys substitutes a token
    int used_item_index = 0;    // the used item picked by the last selector; set to 0 per template

private:
    QString row_value(int row);
    // Runs a stored text through CVM while its bit marks it as being expanded.
    QString expand_marked(unsigned bit, const QString& raw);
    bool has_used_item() const;
    // True when the token's number after its first "_" names one of the used items.
    bool passes_number_test(const QString& token) const;
    QString cvm(const QString& text);
    void substitute_both(QString& token);

    Core& core_;
    TextStore& texts_;
    ItemStore& items_;
    Variables& vars_;
    TextExpander& expander_;
    CounterStore& counter_;
    unsigned expanding_ = 0; // the texts whose expansion is under way, one bit each
};

} // namespace orv
