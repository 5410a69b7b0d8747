// The scope catalogue against what names the scopes outside the program: the
// manual page lists each type with its number and name, and the saver's
// options take exactly the catalogue's numbers. (The daemon's menu is checked
// in daemon_xml_test.cpp.) A new scope that is missing from one fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "app/linux_options.h"
#include "scopes/scope_catalogue.h"
#include "tests/support/temp_dir.h"

namespace vitrelle::app {
namespace {

// The page's text from `start` to the next paragraph macro (.TP, .PP or .SH).
std::string Paragraph(const std::string& page, const std::string& start) {
    const size_t at = page.find(start);
    if (at == std::string::npos) return "";
    size_t end = std::string::npos;
    for (const char* macro : {"\n.TP", "\n.PP", "\n.SH"}) end = std::min(end, page.find(macro, at));
    return page.substr(at, end - at);
}

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    const std::regex number(R"(\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi((*it)[0]));
    return numbers;
}

std::vector<int> CatalogueNumbers() {
    std::vector<int> numbers;
    for (const ScopeType& type : kScopeTypes) numbers.push_back(type.number);
    return numbers;
}

TEST(ScopeCatalogueTest, TheManualPageNamesEveryScopeInNumberOrder) {
    const std::string page = test::ReadFile(VITRELLE_MANUAL_PAGE);
    ASSERT_FALSE(page.empty()) << "cannot read " << VITRELLE_MANUAL_PAGE;

    // --scope's entry: ".B N" then the name, the first one the default.
    const std::string entry = Paragraph(page, R"(.BR "\-\-scope \fIn\fP")");
    ASSERT_FALSE(entry.empty());
    const std::regex item(R"(\n\.B (\d+)\n([^\n]*?)( \(the default\))?[,.](?=\n))");
    int index = 0;
    for (auto it = std::sregex_iterator(entry.begin(), entry.end(), item); it != std::sregex_iterator();
         ++it, ++index) {
        SCOPED_TRACE((*it)[0].str());
        ASSERT_LT(index, kScopeTypeCount) << "a scope the catalogue does not have";
        EXPECT_EQ(std::stoi((*it)[1]), kScopeTypes[index].number);
        EXPECT_EQ((*it)[2], kScopeTypes[index].name);
        EXPECT_EQ((*it)[3].matched, index == 0) << "the first scope is the default";
    }
    EXPECT_EQ(index, kScopeTypeCount) << "the --scope entry lacks a scope of the catalogue";

    // The exit status 2 names the numbers --scope takes.
    std::smatch refused;
    ASSERT_TRUE(std::regex_search(page, refused, std::regex(R"(\n\.B \\-\\-scope\nwithout ([^\n]*),\n)")));
    EXPECT_EQ(Numbers(refused[1]), CatalogueNumbers()) << refused[1];
}

TEST(ScopeCatalogueTest, TheSaverTakesEachScopeNumberAndNoOther) {
    EXPECT_EQ(ScopeChoices(), "0 (Platonic Solids), 1 (Classic Parlor) or 2 (Photos)");
    struct Case {
        std::string value;
        int scope;  // -1: refused
    };
    std::vector<Case> cases{{"-1", -1}, {std::to_string(kScopeTypeCount), -1}};
    for (const ScopeType& type : kScopeTypes) cases.push_back({std::to_string(type.number), type.number});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const char* argv[] = {"vitrelle", "--scope", c.value.c_str()};
        LinuxOptions options;
        std::string error;
        ASSERT_EQ(ParseLinuxOptions(3, argv, &options, &error), c.scope >= 0) << error;
        if (c.scope >= 0) EXPECT_EQ(options.scope, c.scope);
        else EXPECT_EQ(error, "--scope expects " + ScopeChoices());
    }
}

}  // namespace
}  // namespace vitrelle::app
