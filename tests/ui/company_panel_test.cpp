/*
 * Fills in the company card, saves it once and compares each key of the data file with the text
 * expected there, then checks what the fields show after the save.
 */
#include "fixture.h"

#include "assist/data_file.h"

namespace orv::ui::test {
namespace {

using CompanyPanel = StartedWindowFixture;

TEST_F(CompanyPanel, SaveWritesTheCardSpacedAndShowsTheBlankImageDefault) {
    window.open_panel(Panel::Company);
    // Spaces are stored as underscores, so "1 Main St" becomes "1_Main_St". The rows without
    // spaces check that the rest of a text, such as the signs in a web address, is left alone.
    const struct {
        const char* field;
        const char* key;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Co_name", "Company", "Acme Tools", "Acme_Tools"},
        {"co_address1", "Address1", "1 Main St", "1_Main_St"},
        {"co_address2", "Address2", "Suite 4", "Suite_4"},
        {"co_city", "City", "New York", "New_York"},
        {"co_state", "State", "NY", "NY"},
        {"co_country", "Country", "USA", "USA"},
        {"co_zip", "Zip", "10001", "10001"},
        {"co_phone", "Phone", "555 0100", "555_0100"},
        {"co_fax", "Fax", "555 0101", "555_0101"},
        {"co_email", "Email", "info@acme.example", "info@acme.example"},
        {"co_web", "Website", "www.acme.example", "www.acme.example"},
        {"co_logo", "urllogo", "http://acme.example/logo.png", "http://acme.example/logo.png"},
        {"co_blank", "urlblank", "", ""},
    };
    for (const auto& c : cases)
        type(c.field, QLatin1String(c.typed));
    click("co_save");

    for (const auto& c : cases)
        EXPECT_EQ(value(QStringLiteral("Co"), QLatin1String(c.key)), QLatin1String(c.stored))
            << c.key;
    // first() and last() need a list that is not empty, and two entries make sure that the start
    // and the end of the save are separate lines.
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().first(), QStringLiteral("SCO --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("SCO <-- SCFG"));
    EXPECT_EQ(child<QLineEdit>("Co_name")->text(), QStringLiteral("Acme Tools"));
    // The file keeps an empty value for this key, as the last row above checks; the built-in
    // address appears only in the field.
    EXPECT_EQ(child<QLineEdit>("co_blank")->text(), kBuiltinBlankURL);
}

} // namespace
} // namespace orv::ui::test
