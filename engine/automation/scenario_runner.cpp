// Runs parsed scenarios: launches the game before the first command that is not a `setting` or a
// `build`, then calls each line's handler from the verb table.
#include <sstream>

#include "engine/automation/scenario_run.h"

namespace engine {

namespace scenario {

// Each pass advances the game by the same constant step, not by measured time, so the game time
// that passes depends on n alone. Zero or a negative n runs nothing.
void Run::frames(long n) {
    for (long i = 0; i < n; ++i)
        engine().runFrame(Clock::kHeadlessFrame);
}

// Reads current without a check, so it must point at a command before any handler runs; run() and
// check() both set it first. The text has to be written before the throw because Stop carries no
// data. check() takes this three-line layout apart, so change the two together.
void Run::fail(std::string expected, std::string found) {
    out << "line " << current->line << ": " << current->text << "\n  expected: " << expected
        << "\n  found: " << found << "\n";
    throw Stop{};
}

}  // namespace scenario

// Run keeps the host and the stream by reference, so both must outlive the runner.
ScenarioRunner::ScenarioRunner(ScenarioHost& host, std::ostream& out, ScenarioGame game)
    : run_(std::make_unique<scenario::Run>(host, out, std::move(game))) {}

ScenarioRunner::~ScenarioRunner() = default;

// The whole text is parsed before anything runs: a syntax error in the last line returns Malformed
// without a single command executed or the game launched.
ScenarioRunner::Result ScenarioRunner::runSource(const std::string& source) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parseScenario(source);
    } catch (const ScenarioSyntaxError& e) {
        run_->out << "line " << e.line << ": " << e.text << "\n  malformed: " << e.message << "\n";
        return Malformed;
    }
    return run(commands);
}

// launched_ and the Run are members, so a second call goes on in the same game with the marks
// already taken.
ScenarioRunner::Result ScenarioRunner::run(const std::vector<ScenarioCommand>& commands) {
    scenario::Run& r = *run_;
    for (const auto& c : commands) {
        if (!launched_ && c.verb != "setting" && c.verb != "build") {
            // The launch belongs to the scenario: what the first frame logs counts.
            r.logStart = r.engine().log().nextSequence();
            r.host.launch();
            launched_ = true;
        }
        const scenario::Verb* verb = scenario::findVerb(c.verb);
        r.current = &c;
        try {
            if (!verb) r.fail("a known command", c.verb);
            // What the build settings say is read as the game starts and while it plays.
            if (launched_ && c.verb == "build")
                r.fail("build lines before every command but setting", "a game already started");
            // fail() does not return, so verb is not null here.
            verb->run(r, c);
        } catch (const scenario::Stop&) {
            // Stop means that fail() has already printed the message; it is not a std::exception,
            // hence its own catch.
            return Failed;
        } catch (const std::exception& ex) {
            r.out << "line " << c.line << ": " << c.text << "\n  error: " << ex.what() << "\n";
            return Failed;
        }
        r.current = nullptr;
    }
    // An empty scenario, or one of only setting and build lines, still has to start the game
    // before it counts as passed.
    if (!launched_) {
        r.host.launch();
        launched_ = true;
    }
    return Passed;
}

// Returns an empty string on success. The probe shares the host but has its own marks, pointer
// state and log start, so the line leaves those of the main run alone. Nothing is launched here.
std::string ScenarioRunner::check(const std::string& line) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parseScenario(line);
    } catch (const ScenarioSyntaxError& e) {
        return "malformed: " + e.message;
    }
    if (commands.size() != 1) return "malformed: one command expected";
    const ScenarioCommand& c = commands.front();
    const scenario::Verb* verb = scenario::findVerb(c.verb);
    if (!verb) return "malformed: unknown command '" + c.verb + "'";
    scenario::Run& r = *run_;
    std::ostringstream out;
    scenario::Run probe(r.host, out, r.game);
    probe.current = &c;
    try {
        verb->run(probe, c);
    } catch (const scenario::Stop&) {
        // "line 1: TEXT\n  expected: X\n  found: Y": the lines after the first.
        std::string text = out.str();
        const auto first = text.find('\n');
        text = first == std::string::npos ? text : text.substr(first + 1);
        std::string joined;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            const auto start = l.find_first_not_of(' ');
            if (start == std::string::npos) continue;
            if (!joined.empty()) joined += "; ";
            joined += l.substr(start);
        }
        // An empty result would read as success, so a failure without text gets a word.
        return joined.empty() ? "failed" : joined;
    } catch (const std::exception& ex) {
        return std::string("error: ") + ex.what();
    }
    return {};
}

// Borrows the grammar of tap to parse the reference; only resolve() is called, so nothing is
// tapped.
SceneObject* ScenarioRunner::find(const std::string& objectRef, std::string& why) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parseScenario("tap " + objectRef);
    } catch (const ScenarioSyntaxError& e) {
        why = e.message;
        return nullptr;
    }
    if (commands.size() != 1 || commands.front().objects.empty()) {
        why = "not an object reference";
        return nullptr;
    }
    std::ostringstream out;
    scenario::Run probe(run_->host, out, run_->game);
    return probe.resolve(commands.front().objects.front(), why);
}

}  // namespace engine
