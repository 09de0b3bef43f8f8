// The scenario language's grammar: one command per line, '#' at the start of a word begins a
// comment, words are separated by spaces, double quotes keep spaces inside a word.
#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

#include "engine/automation/scenario.h"

namespace engine {
namespace {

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
    std::string rest() {
        skipSpace();
        std::string out = s.substr(pos);
        pos = s.size();
        while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())))
            out.pop_back();
        return out;
    }
};

std::string unquote(const std::string& w) {
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return w.substr(1, w.size() - 2);
    return w;
}

bool isNumber(const std::string& w) {
    if (w.empty()) return false;
    char* end = nullptr;
    std::strtod(w.c_str(), &end);
    return end == w.c_str() + w.size();
}

bool isInteger(const std::string& w) {
    int v;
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
        if (member.back() != ']' || !isInteger(member.substr(open + 1, member.size() - open - 2))) {
            why = "expected an index like [2]";
            return false;
        }
        spec.index = std::stoi(member.substr(open + 1, member.size() - open - 2));
        member = member.substr(0, open);
    }
    spec.member = member;
    if (!isIdentifier(spec.type) || !isIdentifier(spec.member)) {
        why = "expected Type.field";
        return false;
    }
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
    const std::string w = unquote(raw);
    auto parts = splitChain(w);
    std::shared_ptr<ObjectSpec> base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ObjectSpec s;
        if (i == 0 ? !parseSingle(parts[i], s, why) : !parseField(parts[i], s, why)) return false;
        s.base = base;
        s.text = i == 0 ? parts[0] : base->text + ">" + parts[i];
        base = std::make_shared<ObjectSpec>(std::move(s));
    }
    spec = *base;
    spec.text = w;
    return true;
}

class LineParser {
public:
    /// `text` is the line without its comment; `shown` the line as written, for messages.
    LineParser(int line, const std::string& text, const std::string& shown) : c_{text}, cmd_{} {
        cmd_.line = line;
        cmd_.text = shown;
    }

    ScenarioCommand parse() {
        std::string verb = c_.word();
        cmd_.verb = verb;
        if (verb == "setting") {
            word("a key");
            integer();
        } else if (verb == "wait") {
            number();
        } else if (verb == "frames") {
            integer();
        } else if (verb == "network") {
            oneOf({"none", "carrier", "local"});
        } else if (verb == "ads") {
            std::string what = oneOf({"fill", "latency"});
            if (what == "fill")
                oneOf({"on", "off"});
            else
                number();
        } else if (verb == "tap" || verb == "press" || verb == "dump") {
            object();
        } else if (verb == "move") {
            object();
            keyword("over");
            number();
        } else if (verb == "release") {
        } else if (verb == "drag") {
            object();
            keyword("to");
            object();
            keyword("over");
            number();
        } else if (verb == "key") {
            oneOf({"back"});
        } else if (verb == "ad") {
            oneOf({"watch", "close"});
        } else if (verb == "mark") {
            std::string name = word("a mark name");
            if (!isIdentifier(name)) fail("expected a mark name (letters, digits, _)");
            object();
        } else if (verb == "screenshot") {
            word("a file name");
        } else if (verb == "expect") {
            expect();
        } else if (verb.empty()) {
            fail("empty command");
        } else {
            fail("unknown command '" + verb + "'");
        }
        if (!c_.atEnd()) fail("unexpected '" + c_.rest() + "' at the end");
        return cmd_;
    }

private:
    void expect() {
        std::string what = c_.word();
        cmd_.verb = "expect " + what;
        if (what == "scene") {
            word("a scene name");
        } else if (what == "active" || what == "exists" || what == "interactable") {
            object();
            oneOf({"true", "false"});
        } else if (what == "sprite") {
            object();
            word("a sprite name");
        } else if (what == "alpha" || what == "fill") {
            object();
            number();
        } else if (what == "same") {
            object();
            object();
        } else if (what == "position" || what == "angle" || what == "scale") {
            object();
            const int n = what == "position" ? 2 : what == "angle" ? 1 : 3;
            std::string first = word("a number or $mark");
            if (first[0] != '$') {
                if (!isNumber(first)) fail("expected a number or $mark, found '" + first + "'");
                for (int i = 1; i < n; ++i)
                    number();
            }
        } else if (what == "field") {
            ObjectSpec s;
            std::string why;
            std::string w = c_.word();
            if (!parseField(w, s, why) || s.index || !s.tail.empty()) fail("expected Type.field");
            cmd_.words.push_back(w);
            std::string value = c_.rest();
            if (value.empty()) fail("expected a value");
            cmd_.words.push_back(value);
        } else if (what == "setting") {
            word("a key");
            std::string v = word("a value or absent");
            if (v != "absent" && !isInteger(v))
                fail("expected a whole number or 'absent', found '" + v + "'");
        } else if (what == "log" || what == "nolog") {
            std::string text = unquote(c_.rest());
            if (text.empty()) fail("expected a text");
            cmd_.words.push_back(text);
        } else if (what == "sound") {
            word("a channel");
            word("a clip or silent");
        } else if (what == "volume") {
            word("a channel");
            number();
        } else if (what == "starts") {
            word("a channel");
            integer();
        } else if (what == "timescale") {
            number();
        } else if (what == "ad") {
            std::string sub = oneOf({"showing", "requests", "last-request"});
            cmd_.verb += " " + sub;
            if (sub == "showing") {
                oneOf({"interstitial", "rewarded", "none"});
            } else if (sub == "requests") {
                oneOf({"banner", "interstitial", "rewarded", "video"});
                integer();
            } else {
                oneOf({"banner", "interstitial", "rewarded", "video"});
                keyword("has");
                oneOf({"npa=1", "no-extras"});
            }
        } else {
            fail("unknown expectation '" + what + "'");
        }
    }

    std::string word(const char* what) {
        std::string w = c_.word();
        if (w.empty()) fail(std::string("expected ") + what);
        cmd_.words.push_back(unquote(w));
        return cmd_.words.back();
    }
    void keyword(const char* k) {
        std::string w = c_.word();
        if (w != k) fail(std::string("expected '") + k + "', found '" + w + "'");
    }
    std::string oneOf(std::initializer_list<const char*> options) {
        std::string w = c_.word();
        std::string list;
        for (const char* o : options) {
            if (w == o) {
                cmd_.words.push_back(w);
                return w;
            }
            list += (list.empty() ? "" : "|") + std::string(o);
        }
        fail("expected " + list + ", found '" + w + "'");
    }
    void number() {
        std::string w = c_.word();
        if (!isNumber(w)) fail("expected a number, found '" + w + "'");
        cmd_.words.push_back(w);
    }
    void integer() {
        std::string w = c_.word();
        if (!isInteger(w)) fail("expected a whole number, found '" + w + "'");
        cmd_.words.push_back(w);
    }
    void object() {
        std::string w = c_.word();
        ObjectSpec spec;
        std::string why;
        if (!parseObject(w, spec, why)) fail("'" + w + "' is not an object reference: " + why);
        cmd_.objects.push_back(std::move(spec));
    }
    [[noreturn]] void fail(const std::string& message) {
        throw ScenarioSyntaxError{cmd_.line, cmd_.text, message};
    }

    Cursor c_;
    ScenarioCommand cmd_;
};

// Cuts a comment: '#' at the start of a word (outside quotes).
std::string stripComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '#' &&
            (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

}  // namespace

std::vector<ScenarioCommand> parseScenario(const std::string& source) {
    std::vector<ScenarioCommand> out;
    std::istringstream in(source);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        std::string line = stripComment(raw);
        bool blank = true;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c))) blank = false;
        if (blank) continue;
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back())))
            raw.pop_back();
        out.push_back(LineParser(n, line, raw).parse());
    }
    return out;
}

}  // namespace engine
