// The scenario language's grammar: one command per line, '#' at the start of a word begins a
// comment, words are separated by spaces, double quotes keep spaces inside a word.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/automation/scenario_run.h"

namespace engine {
namespace {

// A read position in a string it doesn't own: the string must outlive the cursor. Even atEnd moves
// the position, past the spaces before the next word.
struct Cursor {
    const std::string& s;
    std::size_t pos = 0;

    void skipSpace() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            ++pos;
    }
    bool atEnd() {
        skipSpace();
        return pos >= s.size();
    }
    // A word: up to the next space outside quotes and parentheses.
    std::string word() {
        // Quotes and parentheses stay in the word, for the caller to interpret. From
        // `@Shop.buy("big pack") 2` the first word is `@Shop.buy("big pack")`. An unclosed quote
        // takes in the rest of the line, and an empty result means that no word was left.
        skipSpace();
        std::string out;
        bool quoted = false;
        int depth = 0;
        while (pos < s.size()) {
            char c = s[pos];
            if (!quoted && depth == 0 && std::isspace(static_cast<unsigned char>(c))) break;
            if (c == '"') quoted = !quoted;
            if (!quoted && c == '(') ++depth;
            if (!quoted && c == ')') --depth;
            out += c;
            ++pos;
        }
        return out;
    }
    // Takes everything up to the end of the line, inner spaces and quotes included, without the
    // trailing space. Nothing is left for a later token, so a grammar can only use it last.
    std::string rest() {
        skipSpace();
        std::string out = s.substr(pos);
        pos = s.size();
        while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())))
            out.pop_back();
        return out;
    }
};

// Strips one outer pair of quotes and leaves inner ones alone. A lone quote mark is returned
// unchanged, since it can't be both ends of a pair.
std::string unquote(const std::string& w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return w.substr(1, w.size() - 2);
    return w;
}

bool isNumber(const std::string& w) {
    // strtod skips leading space by itself, so it is refused here; the comparison below refuses
    // trailing characters, as in "2s".
    if (w.empty() || std::isspace(static_cast<unsigned char>(w[0]))) return false;
    char* end = nullptr;
    std::strtod(w.c_str(), &end);
    return end == w.c_str() + w.size();
}

bool isInteger(const std::string& w) {
    int v;
    // from_chars takes neither leading space nor a '+', and reports a value beyond int as an
    // error, so "+5" and "99999999999" are both refused.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc() && p == w.data() + w.size();
}

bool isIdentifier(const std::string& w) {
    if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Splits "a>b>c" at '>' outside quotes and parentheses.
std::vector<std::string> splitChain(const std::string& w) {
    // Starts with one part, so the result is never empty. "a>>b" gives an empty middle part, which
    // parseField then refuses for its missing dot.
    std::vector<std::string> parts(1);
    bool quoted = false;
    int depth = 0;
    for (char c : w) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        if (!quoted && depth == 0 && c == '>') {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// "Type.field[i]/k/Name" (with an optional base for the chain form).
bool parseField(const std::string& w, ObjectSpec& spec, std::string& why) {
    // The steps are cut off before the dot is looked for, so a dot inside a step does no harm.
    // "Board.cells[2]/k/Name" gives type Board, member cells, index 2 and the steps "k" and
    // "Name".
    std::size_t slash = w.find('/');
    std::string head = w.substr(0, slash);
    std::string tail = slash == std::string::npos ? "" : w.substr(slash);
    std::size_t dot = head.find('.');
    if (dot == std::string::npos) {
        why = "expected Type.field";
        return false;
    }
    spec.kind = ObjectSpec::Kind::Field;
    spec.type = head.substr(0, dot);
    std::string member = head.substr(dot + 1);
    if (auto open = member.find('['); open != std::string::npos) {
        // For "cells[]" the text between the brackets is empty, which isInteger refuses. It also
        // refuses values beyond int, so the stoi below can't throw.
        if (member.back() != ']' || !isInteger(member.substr(open + 1, member.size() - open - 2))) {
            why = "expected an index like [2]";
            return false;
        }
        spec.index = std::stoi(member.substr(open + 1, member.size() - open - 2));
        member = member.substr(0, open);
    }
    spec.member = member;
    // A second dot is caught here: "A.b.c" leaves "b.c" as the member, which is no identifier.
    if (!isIdentifier(spec.type) || !isIdentifier(spec.member)) {
        why = "expected Type.field";
        return false;
    }
    // The tail is empty or starts with '/', and pos stands on a slash at the start of each round.
    // In "/k/" the first round yields "k" and the second an empty step, so a trailing slash is an
    // error.
    std::size_t pos = 0;
    while (pos < tail.size()) {
        std::size_t next = tail.find('/', pos + 1);
        std::string seg =
            tail.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        if (seg.empty()) {
            why = "an empty step after '/'";
            return false;
        }
        spec.tail.push_back(seg);
        pos = next == std::string::npos ? tail.size() : next;
    }
    return true;
}

// The first character decides the kind: '/' a path, '$' a mark, '@' a bound method, anything else
// a field. A path is stored as written, with no check of its steps.
bool parseSingle(const std::string& w, ObjectSpec& spec, std::string& why) {
    if (w.empty()) {
        why = "expected an object";
        return false;
    }
    if (w[0] == '/') {
        spec.kind = ObjectSpec::Kind::Path;
        spec.path = w;
        return true;
    }
    if (w[0] == '$') {
        spec.kind = ObjectSpec::Kind::Mark;
        spec.mark = w.substr(1);
        if (spec.mark.empty()) {
            why = "expected a mark name after '$'";
            return false;
        }
        return true;
    }
    if (w[0] == '@') {
        spec.kind = ObjectSpec::Kind::Bound;
        std::string body = w.substr(1);
        // The parentheses are cut off before the dot is looked for, so the argument may hold dots.
        // `@Shop.buy()` sets an empty argument, while `@Shop.buy` leaves it unset.
        if (auto open = body.find('('); open != std::string::npos) {
            if (body.back() != ')') {
                why = "expected @Type.method(\"argument\")";
                return false;
            }
            spec.argument = unquote(body.substr(open + 1, body.size() - open - 2));
            body = body.substr(0, open);
        }
        std::size_t dot = body.find('.');
        if (dot == std::string::npos || !isIdentifier(body.substr(0, dot)) ||
            !isIdentifier(body.substr(dot + 1))) {
            why = "expected @Type.method";
            return false;
        }
        spec.type = body.substr(0, dot);
        spec.member = body.substr(dot + 1);
        return true;
    }
    return parseField(w, spec, why);
}

bool parseObject(const std::string& raw, ObjectSpec& spec, std::string& why) {
    // Quotes around the whole reference must go first, or splitChain would take every '>' as
    // quoted and find no links.
    const std::string w = unquote(raw);
    auto parts = splitChain(w);
    // A chain of n links has n + 1 parts, hence the one added to the limit.
    if (parts.size() > static_cast<std::size_t>(scenario::kMaxNesting) + 1) {
        why = "more than " + std::to_string(scenario::kMaxNesting) + " '>' links";
        return false;
    }
    std::shared_ptr<ObjectSpec> base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ObjectSpec s;
        // Only the first part may be of any kind. The later ones name a field on the script of the
        // object before them, so they must have the field form.
        if (i == 0 ? !parseSingle(parts[i], s, why) : !parseField(parts[i], s, why)) return false;
        // Each part points back to the one before it, so the chain is read from its end: for
        // `$box>Lid.pin` the result is the field Lid.pin, whose base is the mark box.
        s.base = base;
        s.text = i == 0 ? parts[0] : base->text + ">" + parts[i];
        base = std::make_shared<ObjectSpec>(std::move(s));
    }
    // There is at least one part, so base is set by now.
    spec = *base;
    spec.text = w;
    return true;
}

// How deep brackets nest in a JSON text, outside its strings.
int nesting(const std::string& text) {
    // Counts brackets without checking that they match or that the text is valid JSON.
    // `[[1],{"a":"]"}]` gives 2, because the bracket in the string is skipped.
    int depth = 0, deepest = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Skips the escaped character, so that \" doesn't end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A finite number written in full ("nan" and "inf" are not numbers here).
std::optional<double> finiteNumber(const std::string& w) {
    if (!isNumber(w)) return std::nullopt;
    const double v = std::strtod(w.c_str(), nullptr);
    // Besides "inf" and "nan" this turns away numbers too large for a double, such as 1e999, which
    // strtod returns as infinity.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> wholeNumber(const std::string& w) {
    long long v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // Text left over after the digits is refused, so "2.5" is not a whole number, and neither is
    // one beyond long long.
    if (ec != std::errc() || p != w.data() + w.size() || w.empty()) return std::nullopt;
    return v;
}

// Parses one line by following the grammar that the verb table gives for its verb. Each grammar
// token consumes its part of the line and adds what it read to the command's words or objects, or
// throws through fail. An instance serves for a single line.
class LineParser {
public:
    /// `text` is the line without its comment; `shown` the line as written, for messages.
    LineParser(int line, const std::string& text, const std::string& shown) : c_{text}, cmd_{} {
        // Set before anything is read, since fail puts both into the error.
        cmd_.line = line;
        cmd_.text = shown;
    }

    ScenarioCommand parse() {
        const scenario::Verb& verb = findVerb();
        cmd_.verb = std::string(verb.name);
        std::string_view grammar = verb.grammar;
        // The grammar is a list of tokens parted by single spaces, handled in order. With the
        // grammar "OBJ SECONDS", the text `/A/B 0.5` gives one object and the word "0.5".
        while (!grammar.empty()) {
            const std::size_t space = grammar.find(' ');
            token(grammar.substr(0, space));
            grammar = space == std::string_view::npos ? "" : grammar.substr(space + 1);
        }
        // Words beyond the grammar are an error, so a surplus argument can't be overlooked.
        if (!c_.atEnd()) fail("unexpected '" + c_.rest() + "' at the end");
        return cmd_;
    }

private:
    // The verb's name may take several words ("expect ad showing"): words are read while they
    // lead to a longer name of the table.
    const scenario::Verb& findVerb() {
        std::string name = c_.word();
        if (name.empty()) fail("empty command");
        for (;;) {
            // The first name that matches wins, before further words are tried. A table name that
            // is also the start of a longer one would therefore hide the longer one.
            if (const scenario::Verb* v = scenario::findVerb(name)) return *v;
            std::vector<std::string> next = followers(name);
            if (next.empty()) fail("unknown command '" + name + "'");
            const std::string w = c_.word();
            // At the end of the line w is empty and matches no follower, so an incomplete command
            // fails here with the choices listed.
            if (std::find(next.begin(), next.end(), w) == next.end()) {
                if (name == "expect") fail("unknown expectation '" + w + "'");
                std::string list;
                for (const auto& n : next)
                    list += (list.empty() ? "" : "|") + n;
                fail("expected " + list + ", found '" + w + "'");
            }
            name += " " + w;
        }
    }

    // The words that may follow `name` in the table's names.
    static std::vector<std::string> followers(const std::string& name) {
        std::vector<std::string> out;
        // The added space makes whole words match: "ad" leads to "ad watch" but not to "ads fill".
        const std::string prefix = name + " ";
        for (const scenario::Verb& v : scenario::verbs()) {
            if (!v.name.starts_with(prefix)) continue;
            std::string_view rest = v.name.substr(prefix.size());
            std::string w(rest.substr(0, rest.find(' ')));
            // Many names share their next word; each is listed once, in table order, for the error
            // message.
            if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
        }
        return out;
    }

    // Reads what one grammar token asks for. Names are tried first, and whatever matches none is
    // taken as a list of literal choices, so a new kind of token needs its test above that last
    // step. Numbers are checked here but stored as text for the command to convert.
    void token(std::string_view t) {
        if (t == "OBJ") return object();
        // A keyword is checked but not stored, so the indexes into the command's words count
        // values only.
        if (t.starts_with("=")) return keyword(std::string(t.substr(1)));
        if (t.starts_with("WORD:")) {
            // The part after the colon serves only the error message. Underscores stand for spaces
            // there because a space would end the token.
            std::string what(t.substr(5));
            std::replace(what.begin(), what.end(), '_', ' ');
            word(what);
            return;
        }
        if (t == "NAME") {
            if (!isIdentifier(word("a mark name")))
                fail("expected a mark name (letters, digits, _)");
            return;
        }
        if (t == "SECONDS") return ranged(0, scenario::kMaxSeconds, "seconds");
        // The limits are those of float, since a command may read the word with stof, which throws
        // beyond them.
        if (t == "NUMBER")
            return ranged(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          "");
        if (t == "FRAMES") return whole(0, scenario::kMaxFrames, "frames");
        if (t == "INT")
            return whole(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "");
        if (t == "COUNT") return whole(0, std::numeric_limits<int>::max(), "");
        if (t == "INT_OR_ABSENT") {
            const std::string v = word("a value or absent");
            if (v != "absent" && !isInteger(v))
                fail("expected a whole number or 'absent', found '" + v + "'");
            return;
        }
        if (t == "XY" || t == "Z" || t == "XYZ")
            return numbersOrMark(t == "XY" ? 2 : t == "Z" ? 1 : 3);
        if (t == "FIELD") {
            ObjectSpec s;
            std::string why;
            const std::string w = c_.word();
            // An index or a step after the field is refused, although parseField accepts both. The
            // text itself is stored, not the parsed form.
            if (!parseField(w, s, why) || s.index || !s.tail.empty()) fail("expected Type.field");
            cmd_.words.push_back(w);
            return;
        }
        if (t == "VALUE") {
            // Takes the rest of the line untouched, so JSON such as `[1, 2]` needs no quotes
            // around it.
            std::string value = c_.rest();
            if (value.empty()) fail("expected a value");
            if (nesting(value) > scenario::kMaxNesting)
                fail("the value nests deeper than " + std::to_string(scenario::kMaxNesting) +
                     " levels");
            cmd_.words.push_back(std::move(value));
            return;
        }
        if (t == "TEXT") {
            // The test for emptiness follows the unquoting, so `""` is refused as well.
            std::string text = unquote(c_.rest());
            if (text.empty()) fail("expected a text");
            cmd_.words.push_back(std::move(text));
            return;
        }
        if (t == "EXTRAS") {
            const std::string w = word("KEY=VALUE or no-extras");
            // The key may not be empty but the value may: "=v" is refused and "k=" accepted.
            if (w != "no-extras" && (w.find('=') == std::string::npos || w[0] == '='))
                fail("expected KEY=VALUE or no-extras, found '" + w + "'");
            return;
        }
        // a|b|c
        std::vector<std::string> options;
        // Splits a token such as "on|off" into its choices, and the next word must equal one of
        // them exactly.
        std::string_view rest = t;
        while (!rest.empty()) {
            const std::size_t bar = rest.find('|');
            options.emplace_back(rest.substr(0, bar));
            rest = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
        }
        const std::string w = c_.word();
        if (std::find(options.begin(), options.end(), w) == options.end())
            fail("expected " + std::string(t) + ", found '" + w + "'");
        cmd_.words.push_back(w);
    }

    std::string word(const std::string& what) {
        std::string w = c_.word();
        // Tested before the quotes are removed, so `""` counts as a word and stores an empty
        // string.
        if (w.empty()) fail("expected " + what);
        cmd_.words.push_back(unquote(w));
        return cmd_.words.back();
    }
    void keyword(const std::string& k) {
        std::string w = c_.word();
        if (w != k) fail("expected '" + k + "', found '" + w + "'");
    }
    // A number within [lo, hi]; `unit` names it in the message when it is out of range.
    void ranged(double lo, double hi, const std::string& unit) {
        // Both limits are allowed values. The word is stored as written, so no digits are lost in
        // printing it back.
        const std::string w = c_.word();
        auto v = finiteNumber(w);
        if (!v) fail("expected a number, found '" + w + "'");
        if (*v < lo || *v > hi)
            fail("expected " + (unit.empty() ? std::string("a number") : unit) + " from " +
                 fmtLimit(lo) + " to " + fmtLimit(hi) + ", found '" + w + "'");
        cmd_.words.push_back(w);
    }
    void whole(long long lo, long long hi, const std::string& unit) {
        const std::string w = c_.word();
        auto v = wholeNumber(w);
        // Keeps two errors apart: "abc" is no number at all, while "2.5" and a number too long for
        // long long get the message that names the range.
        if (!v && !isNumber(w)) fail("expected a whole number, found '" + w + "'");
        if (!v || *v < lo || *v > hi)
            fail("expected a whole number" + (unit.empty() ? "" : " of " + unit) + " from " +
                 std::to_string(lo) + " to " + std::to_string(hi) + ", found '" + w + "'");
        cmd_.words.push_back(w);
    }
    static std::string fmtLimit(double v) {
        std::ostringstream s;
        // The stream's default format keeps limits short: 3600 prints as "3600", where
        // std::to_string would give "3600.000000".
        s << v;
        return s.str();
    }
    void numbersOrMark(int n) {
        const std::string first = c_.word();
        // One mark stands in for all n numbers, so nothing more is read. It is stored with its
        // '$', which tells the command that it is not a number.
        if (!first.empty() && first[0] == '$') {
            cmd_.words.push_back(first);
            return;
        }
        const auto v = finiteNumber(first);
        if (!v) fail("expected a number or $mark, found '" + first + "'");
        if (std::fabs(*v) > std::numeric_limits<float>::max())
            fail("expected a number from " + fmtLimit(-std::numeric_limits<float>::max()) + " to " +
                 fmtLimit(std::numeric_limits<float>::max()) + ", found '" + first + "'");
        cmd_.words.push_back(first);
        // The first number has been read above, so n - 1 remain: two for XYZ, none for Z.
        for (int i = 1; i < n; ++i)
            ranged(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), "");
    }
    void object() {
        std::string w = c_.word();
        ObjectSpec spec;
        std::string why;
        // The message quotes the word as written, together with the reason from the parser of the
        // part that failed.
        if (!parseObject(w, spec, why)) fail("'" + w + "' is not an object reference: " + why);
        cmd_.objects.push_back(std::move(spec));
    }
    // Callers go on to use values they have just tested, such as *v in ranged, so this must never
    // return.
    [[noreturn]] void fail(const std::string& message) {
        throw ScenarioSyntaxError{cmd_.line, cmd_.text, message};
    }

    // Refers to the text given to the constructor without copying it, so that string must live
    // until parse has returned.
    Cursor c_;
    ScenarioCommand cmd_;
};

// Cuts a comment: '#' at the start of a word (outside quotes).
std::string stripComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // The mark must follow a space or start the line, so `tap /A/B#2 # go` keeps the "#2" of
        // the path and loses only "# go".
        if (!quoted && line[i] == '#' &&
            (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

}  // namespace

// The first malformed line ends the parse with an exception, so a caller gets either all the
// commands or none.
std::vector<ScenarioCommand> parseScenario(const std::string& source) {
    std::vector<ScenarioCommand> out;
    std::istringstream in(source);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the numbers in messages match the file.
        ++n;
        std::string line = stripComment(raw);
        bool blank = true;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c))) blank = false;
        if (blank) continue;
        // Trims only the text shown in messages, which keeps its comment. This also drops the
        // carriage return of a file with Windows line ends; in the stripped line the cursor skips
        // it as space.
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back())))
            raw.pop_back();
        out.push_back(LineParser(n, line, raw).parse());
    }
    return out;
}

}  // namespace engine
