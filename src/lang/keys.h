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

    // Replaces one whole token (brackets included) by its key's value for the CmdMsg whose work
    // state this is; a value is itself tested by the keys that follow in the table. True when the
    // token changed.
    bool substitute_key(WorkState& ws, QString& token);
    // Every bracketed run of the text through the key and then the variable lookup. A run still
    // open at the end is kept as it stands.
    QString expand_keys(WorkState& ws, const QString& text);
    // One HTML template line: as expand_keys in template mode, where "[[" and "]]" stand for
    // brackets and a blank cancels an open token.
    QString expand_template_keys(WorkState& ws, const QString& line);

    // What the key panel and the command panel offer, in their order.
    static const QStringList& key_panel_entries();
    static const QStringList& command_panel_entries();

    bool template_mode = false; // on while expand_template_keys substitutes a token

private:
    QString row_value(const WorkState& ws, int row);
    // Runs a stored text through CVM while its bit marks it as being expanded.
    QString expand_marked(WorkState& ws, unsigned bit, const QString& raw);
    static bool has_used_item(const WorkState& ws);
    // True when the token's number after its first "_" names one of the used items.
    static bool passes_number_test(const WorkState& ws, const QString& token);
    void substitute_both(WorkState& ws, QString& token);

    Core& core_;
    TextStore& texts_;
    ItemStore& items_;
    Variables& vars_;
    TextExpander& expander_;
    CounterStore& counter_;
    unsigned expanding_ = 0; // the texts whose expansion is under way, one bit each
};

} // namespace orv
