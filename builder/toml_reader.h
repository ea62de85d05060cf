// Reading TOML tables of project and language files: every key asked for is
// remembered, so that the keys nobody asked for can be reported; every value
// is checked with a message that names the file, line and column.
#pragma once
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ansi.h"
#include "build_error.h"

inline SourcePosition PositionOf(const toml::source_region& r) {
    return SourcePosition{uint32_t(r.begin.line), uint32_t(r.begin.column)};
}

class TableReader {
public:
    // Texts are converted to codePage.
    TableReader(const std::string& file, const toml::table& table, std::string name,
                uint32_t codePage = kWesternCodePage)
        : file_(file), table_(table), name_(std::move(name)), codePage_(codePage) {}

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    const toml::table& table() const { return table_; }
    uint32_t codePage() const { return codePage_; }

    [[noreturn]] void Fail(SourcePosition where, const std::string& message) const {
        throw BuildError(LocatedMessage(file_, where, message));
    }
    [[noreturn]] void Fail(const toml::node& node, const std::string& message) const {
        Fail(PositionOf(node.source()), message);
    }

    const toml::node* Find(std::string_view key) {
        if (std::find(known_.begin(), known_.end(), key) == known_.end()) known_.emplace_back(key);
        return table_.get(key);
    }

    // What the key's value must be, for messages: "'shared' in [[files]]".
    std::string Describe(std::string_view key) const {
        std::string s = "'";   // built piece by piece: g++ 12 warns wrongly about a + chain here
        s += key;
        s += "' in ";
        s += name_;
        return s;
    }

    const toml::node& Require(std::string_view key) {
        const toml::node* n = Find(key);
        if (!n) Fail(PositionOf(table_.source()), name_ + " lacks the required key '" + std::string(key) + "'");
        return *n;
    }

    // A string converted to ANSI; NUL and, unless allowed, control characters
    // are refused.
    std::string Text(const toml::node& node, std::string_view key, bool allowControls = false) const {
        const auto* s = node.as_string();
        if (!s) Fail(node, Describe(key) + " must be a string");
        std::string ansi, problem;
        if (!Utf8ToAnsi(s->get(), ansi, problem, codePage_)) Fail(node, Describe(key) + ": " + problem);
        for (char c : ansi) {
            unsigned char u = static_cast<unsigned char>(c);
            if (!u || (!allowControls && u < 0x20))
                Fail(node, Describe(key) + " must not hold control characters");
        }
        return ansi;
    }

    std::optional<std::string> OptionalText(std::string_view key, bool allowControls = false) {
        const toml::node* n = Find(key);
        if (!n) return std::nullopt;
        return Text(*n, key, allowControls);
    }

    std::string RequiredText(std::string_view key) {
        const toml::node& n = Require(key);
        std::string t = Text(n, key);
        if (t.empty()) Fail(n, Describe(key) + " must not be empty");
        return t;
    }

    // A text that becomes one field of a comma-separated list: no comma.
    std::string FieldText(std::string_view key, bool required = false) {
        const toml::node* n = required ? &Require(key) : Find(key);
        if (!n) return {};
        std::string t = Text(*n, key);
        if (required && t.empty()) Fail(*n, Describe(key) + " must not be empty");
        if (t.find(',') != std::string::npos)
            Fail(*n, Describe(key) + " must not hold a comma (the setup separates its fields with commas)");
        return t;
    }

    bool Flag(std::string_view key, bool fallback) {
        const toml::node* n = Find(key);
        if (!n) return fallback;
        const auto* b = n->as_boolean();
        if (!b) Fail(*n, Describe(key) + " must be true or false");
        return b->get();
    }

    // An integer within [low, high].
    int64_t Integer(std::string_view key, int64_t fallback, int64_t low, int64_t high) {
        const toml::node* n = Find(key);
        if (!n) return fallback;
        const auto* i = n->as_integer();
        if (!i) Fail(*n, Describe(key) + " must be a whole number");
        int64_t v = i->get();
        if (v < low || v > high)
            Fail(*n, Describe(key) + " must lie between " + std::to_string(low) + " and " +
                         std::to_string(high));
        return v;
    }

    // One of the words, as its index; fallback when the key is absent.
    uint32_t Choice(std::string_view key, std::initializer_list<const char*> words, uint32_t fallback) {
        const toml::node* n = Find(key);
        if (!n) return fallback;
        std::string value = Text(*n, key);
        uint32_t i = 0;
        for (const char* w : words) {
            if (value == w) return i;
            ++i;
        }
        Fail(*n, "bad value '" + AnsiToUtf8(value, codePage_) + "' for " + Describe(key) +
                     ": expected " + JoinWords(words));
    }

    // A string or a list of strings, each with its node.
    std::vector<std::pair<std::string, const toml::node*>> TextList(std::string_view key,
                                                                  bool allowEmptyList) {
        std::vector<std::pair<std::string, const toml::node*>> out;
        const toml::node* n = Find(key);
        if (!n) return out;
        if (const auto* a = n->as_array()) {
            if (a->empty() && !allowEmptyList) Fail(*n, Describe(key) + " must not be an empty list");
            for (const toml::node& e : *a) {
                if (!e.is_string()) Fail(e, Describe(key) + " must be a string or a list of strings");
                out.emplace_back(Text(e, key), &e);
            }
        } else if (n->is_string()) {
            out.emplace_back(Text(*n, key), n);
        } else {
            Fail(*n, Describe(key) + " must be a string or a list of strings");
        }
        for (const auto& [text, node] : out)
            if (text.empty()) Fail(*node, Describe(key) + " must not hold an empty string");
        return out;
    }

    // A sub-table (nullptr when absent).
    const toml::table* Table(std::string_view key, const std::string& written) {
        const toml::node* n = Find(key);
        if (!n) return nullptr;
        if (!n->is_table()) Fail(*n, Describe(key) + " must be a table, written " + written);
        return n->as_table();
    }

    // A list of tables, written [[key]] (empty when absent).
    std::vector<const toml::table*> Tables(std::string_view key) {
        std::vector<const toml::table*> out;
        const toml::node* n = Find(key);
        if (!n) return out;
        const auto* list = n->as_array();
        if (!list || !list->is_array_of_tables())
            Fail(*n, "'" + std::string(key) + "' must be a list of tables, written [[" + std::string(key) + "]]");
        for (const toml::node& item : *list) out.push_back(item.as_table());
        return out;
    }

    void RejectUnknownKeys() const {
        const toml::key* first = nullptr;
        for (auto&& [k, v] : table_) {
            if (std::find(known_.begin(), known_.end(), k.str()) != known_.end()) continue;
            if (!first || Before(k.source(), first->source())) first = &k;
        }
        if (!first) return;
        const std::vector<std::string>& keys = known_;
        std::string list;
        for (size_t i = 0; i < keys.size(); ++i) list += (i ? ", " : "") + keys[i];
        Fail(PositionOf(first->source()), "unknown key '" + std::string(first->str()) + "' in " +
                                              name_ + " (known keys: " + list + ")");
    }

    // The entries of the table in the order of the file (toml++ sorts them).
    std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder() const {
        std::vector<std::pair<const toml::key*, const toml::node*>> items;
        for (auto&& [k, v] : table_) items.emplace_back(&k, &v);
        std::sort(items.begin(), items.end(),
                  [](const auto& a, const auto& b) { return Before(a.first->source(), b.first->source()); });
        return items;
    }

    static bool Before(const toml::source_region& a, const toml::source_region& b) {
        return a.begin.line != b.begin.line ? a.begin.line < b.begin.line
                                            : a.begin.column < b.begin.column;
    }

    static std::string JoinWords(std::initializer_list<const char*> words) {
        std::string s;
        size_t i = 0, n = words.size();
        for (const char* w : words) {
            if (i) s += i + 1 == n ? " or " : ", ";
            s += w;
            ++i;
        }
        return s;
    }

private:
    const std::string& file_;
    const toml::table& table_;
    std::string name_;
    uint32_t codePage_;
    std::vector<std::string> known_;
};

// Parses TOML text; a syntax error becomes a BuildError naming the file.
inline toml::table ParseToml(std::string_view text, const std::string& shownFile) {
    try {
        return toml::parse(text, shownFile);
    } catch (const toml::parse_error& e) {
        throw BuildError(LocatedMessage(shownFile, PositionOf(e.source()), std::string(e.description())));
    }
}

// Reads the entries of one text group table ({1 = "..."}) of a language file
// or a project's overrides into the language's texts, converted to its code
// page. An empty text removes the entry.
struct LanguageFile;
void ReadTextGroup(TableReader& group, uint8_t groupNumber, LanguageFile& into);
