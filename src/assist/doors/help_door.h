// The door of the key and command help panels: the variables they can also list.
#pragma once

#include <QStringList>

namespace orv {

class Variables;

class HelpDoor {
public:
    virtual ~HelpDoor() = default;
    // The variables' labels, by number.
    virtual QStringList variable_labels() const = 0;
};

class EngineHelpDoor final : public HelpDoor {
public:
    explicit EngineHelpDoor(const Variables& variables) : variables_(variables) {}
    QStringList variable_labels() const override;

private:
    const Variables& variables_;
};

} // namespace orv
