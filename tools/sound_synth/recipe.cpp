/*
 * Turns a JSON recipe into the plain structures that the renderer takes, refusing anything out of
 * range, misspelt or contradictory. loadRecipe parses the file and hands the tree to parseRecipe,
 * which reads the global settings first because layers, tracks and the master section are checked
 * against them. The readers below wrap an object in Obj, take its keys through range-checked
 * getters and call finish last to catch leftovers. A JSON pointer travels down with the values, so
 * an error names the exact place; loadRecipe puts the file name in front. Envelope evaluation and
 * note names are handled here too.
 */
#include "tools/sound_synth/recipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace sound_synth {
namespace {

using nlohmann::json;

// Builds a JSON Pointer step, where "~" and "/" inside a key must be escaped: key "a/b" below
// "/layers/0" becomes "/layers/0/a~1b". Working character by character keeps a "~" that was just
// written from being escaped again.
std::string childPointer(const std::string& parent, const std::string& key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~')
            escaped += "~0";
        else if (c == '/')
            escaped += "~1";
        else
            escaped += c;
    }
    return parent + "/" + escaped;
}

// The root's pointer is the empty string, shown as "/" so that the message still names a place.
// Callers rely on this not returning: they use the value straight after the check.
[[noreturn]] void fail(const std::string& pointer, const std::string& what) {
    throw RecipeError((pointer.empty() ? std::string("/") : pointer) + ": " + what);
}

const char* typeName(const json& j) {
    return j.type_name();
}

double number(const json& j, const std::string& ptr) {
    if (!j.is_number()) fail(ptr, std::string("expected a number, found ") + typeName(j));
    const double v = j.get<double>();
    if (!std::isfinite(v)) fail(ptr, "expected a finite number");
    return v;
}

// Both bounds are allowed values. NaN would slip through these comparisons, since it is neither
// below nor above anything, but number has already refused it.
double numberIn(const json& j, const std::string& ptr, double lo, double hi) {
    const double v = number(j, ptr);
    if (v < lo || v > hi) {
        std::ostringstream s;
        s << "expected a number from " << lo << " to " << hi << ", found " << v;
        fail(ptr, s.str());
    }
    return v;
}

// A JSON object whose keys are checked off as they are read, so that a misspelt key is an
// error rather than a silently ignored setting.
class Obj {
public:
    // The JSON value is held by reference and must outlive this object. Checking the type here
    // lets the getters look keys up without testing it again.
    Obj(const json& j, std::string ptr) : j_(j), ptr_(std::move(ptr)) {
        if (!j_.is_object()) fail(ptr_, std::string("expected an object, found ") + typeName(j_));
    }
    // Asking does not check the key off. A reader can test for a key to give a better message, and
    // finish still reports it if nobody reads it.
    bool has(const std::string& key) const { return j_.contains(key); }
    // Marks the key as read, then looks it up; a missing key throws the library's own exception
    // without a pointer, so call has first unless the key is known to exist.
    const json& get(const std::string& key) {
        used_.insert(key);
        return j_.at(key);
    }
    std::string at(const std::string& key) const { return childPointer(ptr_, key); }
    const std::string& pointer() const { return ptr_; }
    // The fallback is not range-checked, so it can lie outside the limits to mean "not given": a
    // layer's period must be at least 0.005 when written but falls back to 0.
    double num(const std::string& key, double fallback, double lo, double hi) {
        return has(key) ? numberIn(get(key), at(key), lo, hi) : fallback;
    }
    std::string str(const std::string& key, const std::string& fallback) {
        if (!has(key)) return fallback;
        const json& v = get(key);
        if (!v.is_string()) fail(at(key), std::string("expected a string, found ") + typeName(v));
        return v.get<std::string>();
    }
    bool boolean(const std::string& key, bool fallback) {
        if (!has(key)) return fallback;
        const json& v = get(key);
        if (!v.is_boolean())
            fail(at(key), std::string("expected true or false, found ") + typeName(v));
        return v.get<bool>();
    }
    // Maps a name to its enum value. On a mismatch the message lists the accepted names, in
    // alphabetical order because the map is sorted.
    template <class E>
    E choice(const std::string& key, E fallback, const std::map<std::string, E>& names) {
        if (!has(key)) return fallback;
        const std::string v = str(key, "");
        auto it = names.find(v);
        if (it == names.end()) {
            std::string list;
            for (const auto& [n, e] : names)
                list += (list.empty() ? "" : ", ") + n;
            fail(at(key), "expected one of " + list + ", found \"" + v + "\"");
        }
        return it->second;
    }
    // Call this after the last read: a key that is read later would be reported as unknown.
    // readSound leaves the call to its caller, which still has keys of its own to take from the
    // same object.
    void finish() const {
        for (const auto& [key, value] : j_.items())
            if (!used_.count(key)) fail(at(key), "unknown key \"" + key + "\"");
    }

private:
    const json& j_;
    std::string ptr_;
    std::set<std::string> used_;
};

// Calls `each` for an object, or for every object of an array.
template <class F>
void oneOrMany(const json& j, const std::string& ptr, F&& each) {
    // The index joins the pointer only for an array, so an error in a lone filter points to
    // ".../filter" and one in the second of a list to ".../filter/1".
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            each(j[i], childPointer(ptr, std::to_string(i)));
    } else {
        each(j, ptr);
    }
}

const json& array(const json& j, const std::string& ptr) {
    if (!j.is_array()) fail(ptr, std::string("expected an array, found ") + typeName(j));
    return j;
}

// [[t, v], ...] or a single number; times ascending.
Curve readCurve(const json& j, const std::string& ptr, bool logarithmic, double lo, double hi) {
    Curve c;
    c.logarithmic = logarithmic;
    if (j.is_number()) {
        // A single point is held flat on both sides, so a plain number is a constant curve.
        c.points.emplace_back(0.0, numberIn(j, ptr, lo, hi));
        return c;
    }
    // An empty list is refused because Envelope::end looks at the last point without checking that
    // there is one.
    if (!j.is_array() || j.empty())
        fail(ptr, "expected a number or a list of [time, value] points");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string p = childPointer(ptr, std::to_string(i));
        if (!j[i].is_array() || j[i].size() != 2) fail(p, "expected a [time, value] pair");
        const double t = numberIn(j[i][0], childPointer(p, "0"), 0, 3600);
        const double v = numberIn(j[i][1], childPointer(p, "1"), lo, hi);
        // Equal times are allowed and make a jump. With [0, 1], [1, 2], [1, 5], [2, 5] the curve
        // climbs towards 2 and is 5 from second 1 on, since Curve::at takes the later of the two
        // points.
        if (!c.points.empty() && t < c.points.back().first) fail(p, "times must not decrease");
        c.points.emplace_back(t, v);
    }
    return c;
}

// The depth limit comes from the caller because its unit depends on the target: 12 for vibrato, 1
// for tremolo, 4 for a filter.
Lfo readLfo(const json& j, const std::string& ptr, double maxDepth) {
    Obj o(j, ptr);
    Lfo l;
    l.rate = o.num("rate", 1, 0.01, 200);
    l.depth = o.num("depth", 0, 0, maxDepth);
    l.shape = o.choice<LfoShape>("shape", LfoShape::Sine,
                                 {{"sine", LfoShape::Sine}, {"triangle", LfoShape::Triangle}});
    l.phase = o.num("phase", 0, 0, 1);
    l.sharpness = o.num("sharpness", 1, 1, 64);
    o.finish();
    return l;
}

// Accepts one modulator or a list; a missing key gives an empty list, not an error.
std::vector<Lfo> readLfos(Obj& o, const std::string& key, double maxDepth) {
    std::vector<Lfo> out;
    if (o.has(key))
        oneOrMany(o.get(key), o.at(key), [&](const json& j, const std::string& p) {
            out.push_back(readLfo(j, p, maxDepth));
        });
    return out;
}

FilterSettings readFilter(const json& j, const std::string& ptr) {
    Obj o(j, ptr);
    FilterSettings f;
    f.type = o.choice<FilterType>("type", FilterType::Lowpass,
                                  {{"lowpass", FilterType::Lowpass},
                                   {"highpass", FilterType::Highpass},
                                   {"bandpass", FilterType::Bandpass}});
    if (!o.has("cutoff")) fail(ptr, "missing key \"cutoff\" (Hz)");
    // Cutoffs are interpolated logarithmically, so a sweep from 100 to 1600 Hz passes 400 Hz
    // halfway, not 850.
    f.cutoff = readCurve(o.get("cutoff"), o.at("cutoff"), true, 10, 20000);
    f.q = o.num("q", f.type == FilterType::Bandpass ? 1.0 : 0.7071, 0.1, 30);
    f.poles = static_cast<int>(o.num("poles", 2, 2, 4));
    // The range check above lets 3 through, but Filter has just two- and four-pole forms.
    if (f.poles != 2 && f.poles != 4) fail(o.at("poles"), "expected 2 or 4");
    f.lfos = readLfos(o, "lfo", 4);
    o.finish();
    return f;
}

Envelope readEnvelope(const json& j, const std::string& ptr) {
    Obj o(j, ptr);
    Envelope e;
    if (o.has("points")) {
        e.kind = EnvelopeKind::Points;
        e.points = readCurve(o.get("points"), o.at("points"), false, 0, 1);
        // finish would reject these keys anyway, but as unknown ones; this message explains that
        // the two styles exclude each other.
        for (const char* k : {"attack", "decay", "sustain", "release", "gate"})
            if (o.has(k))
                fail(o.at(k), "an envelope has either points or attack/decay/sustain/release");
    } else {
        e.kind = EnvelopeKind::Adsr;
        e.adsr.attack = o.num("attack", 0.005, 0, 60);
        e.adsr.decay = o.num("decay", 0, 0, 60);
        e.adsr.sustain = o.num("sustain", 1, 0, 1);
        e.adsr.release = o.num("release", 0.01, 0, 60);
        // Remembered because an absent gate and a written one are treated differently later: a
        // repeating layer fills in a missing gate, and an instrument refuses a given one.
        e.gateGiven = o.has("gate");
        if (e.gateGiven) e.adsr.gate = o.num("gate", 0, 0, 3600);
    }
    o.finish();
    return e;
}

// Reads the keys a layer's sound and a track's instrument share.
Sound readSound(Obj& o, bool isInstrument) {
    // An instrument differs from a layer's sound in its pitch: "freq" is forbidden there and
    // required here, except for noise, which has none in either case. The remaining keys mean the
    // same for both.
    Sound s;
    s.wave = o.choice<Wave>("wave", Wave::Sine,
                            {{"sine", Wave::Sine},
                             {"triangle", Wave::Triangle},
                             {"square", Wave::Square},
                             {"saw", Wave::Saw},
                             {"noise", Wave::Noise}});
    const bool noise = s.wave == Wave::Noise;
    if (o.has("freq")) {
        if (isInstrument) fail(o.at("freq"), "an instrument takes its pitch from the notes");
        if (noise) fail(o.at("freq"), "noise has no frequency; shape it with filters");
        const json& f = o.get("freq");
        // A note name gives a fixed pitch; a glide needs the list form, with its points in Hz.
        if (f.is_string())
            s.freq = Curve::constant(noteNameToHz(f.get<std::string>()));
        else
            s.freq = readCurve(f, o.at("freq"), true, 1, 20000);
        if (f.is_string()) s.freq.logarithmic = true;
    } else if (!noise && !isInstrument) {
        fail(o.pointer(), "missing key \"freq\" (Hz or a note name)");
    }
    if (o.has("bend")) s.bend = readCurve(o.get("bend"), o.at("bend"), false, -96, 96);
    if (o.has("partials")) {
        if (noise) fail(o.at("partials"), "noise has no partials");
        const json& list = array(o.get("partials"), o.at("partials"));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string p = childPointer(o.at("partials"), std::to_string(i));
            // The optional third value makes a partial die away by itself. Left out, the decay
            // keeps its default.
            if (!list[i].is_array() || list[i].size() < 2 || list[i].size() > 3)
                fail(p, "expected [ratio, amplitude] or [ratio, amplitude, decay seconds]");
            Partial part;
            part.ratio = numberIn(list[i][0], childPointer(p, "0"), 0.01, 64);
            part.amp = numberIn(list[i][1], childPointer(p, "1"), 0, 4);
            if (list[i].size() == 3)
                part.decay = numberIn(list[i][2], childPointer(p, "2"), 0.001, 60);
            s.partials.push_back(part);
        }
    }
    s.shape = o.num("shape", 3, 0.1, 20);
    s.color = o.choice<NoiseColor>(
        "color", NoiseColor::White,
        {{"white", NoiseColor::White}, {"pink", NoiseColor::Pink}, {"brown", NoiseColor::Brown}});
    s.unison = static_cast<int>(o.num("unison", 1, 1, 8));
    s.detune = o.num("detune", 0, 0, 100);
    s.phase = o.num("phase", 0, 0, 1);
    s.vibrato = readLfos(o, "vibrato", 12);
    s.tremolo = readLfos(o, "tremolo", 1);
    if (o.has("filter"))
        oneOrMany(o.get("filter"), o.at("filter"), [&](const json& j, const std::string& p) {
            s.filters.push_back(readFilter(j, p));
        });
    s.drive = o.num("drive", 0, 0, 20);
    // Without "env" the sound keeps its default envelope; readLayer tests for EnvelopeKind::None
    // to tell whether there is one.
    if (o.has("env")) s.env = readEnvelope(o.get("env"), o.at("env"));
    s.gain = o.num("gain", 1, 0, 16);
    s.pan = o.num("pan", 0, -1, 1);
    return s;
}

// The loop's join is seamless only if every curve ends where it starts.
void requireClosed(const Curve& c, double length, const std::string& ptr, const char* what) {
    // Compares the value at the loop's length, not at the last point: a curve from 200 Hz at 0 s
    // to 400 Hz at 4 s fails in a 4 s loop, and also in a 2 s one, where it has reached about 283.
    // The tolerance is relative above 1 and absolute below, to absorb rounding. A curve without
    // points reads 0 at both ends and passes.
    const double a = c.at(0), b = c.at(length);
    if (std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(a)))
        fail(ptr, std::string("a loop's ") + what + " must end where it starts");
}

void checkLoopSound(const Sound& s, double length, const std::string& ptr) {
    requireClosed(s.freq, length, childPointer(ptr, "freq"), "frequency");
    requireClosed(s.bend, length, childPointer(ptr, "bend"), "bend");
    for (std::size_t i = 0; i < s.filters.size(); ++i)
        requireClosed(s.filters[i].cutoff, length, childPointer(ptr, "filter"), "filter cutoff");
    // A decaying partial would be quieter at the end than at the start and jump back at the join.
    for (const auto& p : s.partials)
        if (p.decay > 0)
            fail(childPointer(ptr, "partials"), "a looping layer's partials cannot decay");
}

// The recipe must already hold its channel count, loop flag and duration, since the checks below
// read them.
Layer readLayer(const json& j, const std::string& ptr, const Recipe& r) {
    Obj o(j, ptr);
    Layer l;
    l.sound = readSound(o, false);
    l.start = o.num("start", 0, 0, 600);
    // Left out, the period is 0 and the layer does not repeat. A written one must be at least
    // 0.005 s.
    l.period = o.num("period", 0, 0.005, 600);
    if (o.has("accents")) {
        const json& a = array(o.get("accents"), o.at("accents"));
        for (std::size_t i = 0; i < a.size(); ++i)
            l.accents.push_back(
                numberIn(a[i], childPointer(o.at("accents"), std::to_string(i)), 0, 4));
        if (l.period <= 0) fail(o.at("accents"), "accents need a period");
    }
    if (r.channels == 1 && o.has("pan")) fail(o.at("pan"), "pan needs \"channels\": 2");
    if (l.period > 0 && l.sound.env.kind == EnvelopeKind::None)
        fail(o.at("period"), "a period repeats the envelope; give an \"env\"");
    // A repeating envelope with no gate would hold its sustain for ever, so the gate closes once
    // the decay is done. Attack 0.005, decay 0.2 and release 0.01 give a gate of 0.205 s and an
    // end at 0.215 s. This has to come before the check below that the envelope ends.
    if (l.period > 0 && l.sound.env.kind == EnvelopeKind::Adsr && !l.sound.env.gateGiven)
        l.sound.env.adsr.gate = l.sound.env.adsr.attack + l.sound.env.adsr.decay;
    if (r.loop) {
        if (o.has("start")) fail(o.at("start"), "a loop's layers all start at 0");
        // An envelope that ran once would leave the clip's start and end at different levels;
        // repeating it is the accepted way to shape a loop's layer.
        if (l.sound.env.kind != EnvelopeKind::None && l.period <= 0)
            fail(o.at("env"), "a looping layer's envelope needs a \"period\" to repeat with");
        checkLoopSound(l.sound, r.duration, ptr);
    }
    // The gate is finite by now, so what fails here is a list of points whose last value is above
    // 0.
    if (l.period > 0 && !std::isfinite(l.sound.env.end()))
        fail(o.at("env"), "a repeating envelope must end (give a gate or end the points at 0)");
    o.finish();
    return l;
}

// "C4", "F#3", "Bb2": letter, optional accidental, octave (C4 is middle C).
std::vector<double> readPitch(const json& j, const std::string& ptr) {
    // Null gives an empty list, and the caller decides whether that is allowed. A bare number is a
    // frequency in Hz, not a MIDI note: 60 means 60 Hz. A string is split at white space, so "C4
    // E4 G4" gives a chord of three frequencies.
    if (j.is_null()) return {};
    if (j.is_number()) return {numberIn(j, ptr, 1, 20000)};
    if (!j.is_string()) fail(ptr, "expected a note name, a chord (\"C4 E4 G4\"), Hz or null");
    std::vector<double> out;
    std::istringstream words(j.get<std::string>());
    std::string w;
    while (words >> w) {
        try {
            out.push_back(noteNameToHz(w));
        } catch (const RecipeError& e) {
            // noteNameToHz knows nothing of the recipe, so its message gets the pointer here.
            fail(ptr, e.what());
        }
    }
    if (out.empty()) fail(ptr, "expected at least one note name");
    return out;
}

// Reads the instrument and one pass of the pattern, then writes out the repeats as separate notes,
// each with its own random shifts. The seed comes from the caller, so the same recipe gives the
// same notes.
Track readTrack(const json& j, const std::string& ptr, const Recipe& r, double timeUnit,
                std::uint64_t seed) {
    Obj o(j, ptr);
    Track t;
    if (!o.has("instrument")) fail(ptr, "missing key \"instrument\"");
    {
        // The instrument has its own key checker, finished inside this block, so a stray key is
        // reported under "/instrument" and not under the track.
        Obj inst(o.get("instrument"), o.at("instrument"));
        t.instrument = readSound(inst, true);
        if (r.channels == 1 && inst.has("pan")) fail(inst.at("pan"), "pan needs \"channels\": 2");
        inst.finish();
        // Points that stay above 0 would leave a note sounding for ever. An open ADSR gate is
        // accepted here, since the note's length closes it.
        if (!std::isfinite(t.instrument.env.end()) && t.instrument.env.kind == EnvelopeKind::Points)
            fail(inst.at("env"), "an instrument's envelope points must end at 0");
        if (t.instrument.env.kind == EnvelopeKind::Adsr && t.instrument.env.gateGiven)
            fail(inst.at("env"), "an instrument's gate is each note's length");
    }
    // The track's gain multiplies the instrument's, so 0.5 and 0.5 give 0.25, whereas a track's
    // pan below replaces the instrument's.
    t.instrument.gain *= o.num("gain", 1, 0, 16);
    if (o.has("pan")) {
        if (r.channels == 1) fail(o.at("pan"), "pan needs \"channels\": 2");
        t.instrument.pan = o.num("pan", 0, -1, 1);
    }
    const bool tonal = t.instrument.wave != Wave::Noise;
    if (!o.has("notes")) fail(ptr, "missing key \"notes\"");
    const json& list = array(o.get("notes"), o.at("notes"));
    std::vector<Note> pattern;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string p = childPointer(o.at("notes"), std::to_string(i));
        if (!list[i].is_array() || list[i].size() < 3 || list[i].size() > 4)
            fail(p, "expected [time, pitch, length] or [time, pitch, length, velocity]");
        Note n;
        // Times and lengths are in beats when the recipe has a tempo: at 120 beats a minute the
        // unit is 0.5 s and time 3 becomes 1.5 s. Without a tempo they are seconds.
        n.time = numberIn(list[i][0], childPointer(p, "0"), 0, 3600) * timeUnit;
        n.freqs = readPitch(list[i][1], childPointer(p, "1"));
        n.length = numberIn(list[i][2], childPointer(p, "2"), 0, 3600) * timeUnit;
        if (list[i].size() == 4) n.velocity = numberIn(list[i][3], childPointer(p, "3"), 0, 4);
        if (tonal && n.freqs.empty())
            fail(childPointer(p, "1"), "a tonal instrument needs a pitch");
        if (n.length <= 0) fail(childPointer(p, "2"), "a note needs a length above 0");
        // Noise ignores pitch, but its note still gets one entry, whether the recipe wrote null, a
        // note or a chord; a chord would otherwise carry several.
        if (!tonal) n.freqs.assign(1, 0.0);
        pattern.push_back(n);
    }
    // The count includes the first pass. Count 3 with "every" 4 beats at tempo 120 places passes
    // at 0, 2 and 4 s.
    int count = 1;
    double every = 0;
    if (o.has("repeat")) {
        Obj rep(o.get("repeat"), o.at("repeat"));
        count = static_cast<int>(rep.num("count", 1, 1, 10000));
        if (!rep.has("every")) fail(rep.pointer(), "missing key \"every\"");
        every = rep.num("every", 0, 0.001, 3600) * timeUnit;
        rep.finish();
    }
    // The time jitter is in seconds even when the notes are in beats, as it is not scaled by the
    // time unit; the velocity jitter is a fraction.
    double jitterTime = 0, jitterVelocity = 0;
    if (o.has("humanize")) {
        Obj h(o.get("humanize"), o.at("humanize"));
        jitterTime = h.num("time", 0, 0, 1);
        jitterVelocity = h.num("velocity", 0, 0, 1);
        h.finish();
    }
    // One generator serves the whole track and draws twice for a note, time before velocity, even
    // when both jitters are 0. Changing the number or order of draws changes the humanised notes
    // that follow.
    Rng rng(seed);
    for (int k = 0; k < count; ++k) {
        for (Note n : pattern) {
            n.time += k * every + jitterTime * rng.uniform();
            // With 0.1 the factor lies between 0.9 and 1.1. The jitter is at most 1, so the
            // velocity cannot turn negative.
            n.velocity *= 1 + jitterVelocity * rng.uniform();
            // Jitter can pull a note at 0 to before the start. A one-shot has nothing there, so
            // the note moves back to 0; a loop keeps the negative time.
            if (!r.loop) n.time = std::max(0.0, n.time);
            t.notes.push_back(n);
        }
    }
    o.finish();
    return t;
}

Master readMaster(const json& j, const std::string& ptr, bool loop) {
    Obj o(j, ptr);
    Master m;
    m.gain = o.num("gain", 1, 0, 64);
    m.lowpass = o.num("lowpass", 0, 0, 20000);
    m.highpass = o.num("highpass", 20, 0, 2000);
    if (o.has("normalize")) {
        const json& n = o.get("normalize");
        // Any other string falls through to Obj, which reports that an object was expected.
        if (n.is_string() && n.get<std::string>() == "none") {
            m.normalize = Normalize::None;
        } else {
            Obj no(n, o.at("normalize"));
            // The two answers are equal when both keys are present or both are missing, so this
            // accepts exactly one target.
            if (no.has("peak") == no.has("rms"))
                fail(no.pointer(), "expected {\"peak\": level}, {\"rms\": level} or \"none\"");
            m.normalize = no.has("peak") ? Normalize::Peak : Normalize::Rms;
            m.target =
                no.has("peak") ? no.num("peak", 0.7, 0.01, 0.99) : no.num("rms", 0.2, 0.001, 0.7);
            no.finish();
        }
    }
    m.knee = o.num("knee", 0.7, 0.1, 0.99);
    m.ceiling = o.num("ceiling", 0.95, 0.2, 0.99);
    // The room between knee and ceiling is a divisor in softLimit, so they must not meet. The
    // defaults count too: a knee of 0.96 alone fails against the default ceiling of 0.95.
    if (m.ceiling <= m.knee) fail(o.at("ceiling"), "the ceiling must lie above the knee");
    // Written fades are refused here instead of being dropped silently; parseRecipe clears the
    // default ones for loops.
    if (loop && (o.has("fadeIn") || o.has("fadeOut")))
        fail(o.at(o.has("fadeIn") ? "fadeIn" : "fadeOut"),
             "a loop does not fade; its join is seamless");
    m.fadeIn = o.num("fadeIn", m.fadeIn, 0, 10);
    m.fadeOut = o.num("fadeOut", m.fadeOut, 0, 10);
    o.finish();
    return m;
}

}  // namespace

// Infinity means that the envelope does not fall silent by itself, which the layer and track
// readers test for.
double Envelope::end() const {
    switch (kind) {
        case EnvelopeKind::None:
            return std::numeric_limits<double>::infinity();
        case EnvelopeKind::Adsr:
            return adsr.end();
        case EnvelopeKind::Points:
            // Needs at least one point, which readCurve ensures. The last value is held for ever,
            // so the curve ends only if that value is exactly 0.
            return points.points.back().second == 0 ? points.points.back().first
                                                    : std::numeric_limits<double>::infinity();
    }
    return 0;
}

double Envelope::at(double t) const {
    switch (kind) {
        case EnvelopeKind::None:
            return 1;
        case EnvelopeKind::Adsr:
            return adsr.at(t);
        case EnvelopeKind::Points:
            return points.at(t);
    }
    return 0;
}

// Adds the accidental to the letter's semitone and then the octave: Bb2 is 11 - 1 = 10, plus 12 *
// 3, which is MIDI note 46 or about 116.5 Hz. Cb4 gives 59, the same as B3, so crossing the octave
// needs no special case.
double noteNameToHz(const std::string& name) {
    static const std::map<char, int> steps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                           {'G', 7}, {'A', 9}, {'B', 11}};
    // Declared to return a double so that callers can write "return bad()", though it always
    // throws.
    auto bad = [&]() -> double {
        throw RecipeError("expected a note name such as C4, F#3 or Bb2, found \"" + name + "\"");
    };
    if (name.size() < 2) return bad();
    // The letter may be in either case. A "b" is a flat only in second place, so "bb2" is read as
    // B flat.
    auto it = steps.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    if (it == steps.end()) return bad();
    int semitone = it->second;
    std::size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    if (i >= name.size()) return bad();
    int octave = 0;
    bool negative = false;
    // C-1 is the lowest C in MIDI, note 0. The length is tested again after the sign because "C-"
    // has no digits.
    if (name[i] == '-') negative = true, ++i;
    if (i >= name.size()) return bad();
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return bad();
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    return midiToHz(12 * (octave + 1) + semitone);
}

// The reading order matters: loop, channels, seed, time unit and duration come before the layers
// and tracks that depend on them.
Recipe parseRecipe(const json& j) {
    Obj o(j, "");
    Recipe r;
    // The result is dropped on purpose: reading the key checks that it is a string and stops
    // finish from calling it unknown.
    o.str("about", "");  // free text for whoever edits the recipe
    r.loop = o.boolean("loop", false);
    r.channels = static_cast<int>(o.num("channels", 1, 1, 2));
    r.seed = static_cast<std::uint64_t>(o.num("seed", 1, 0, 1e9));
    double timeUnit = 1;
    if (o.has("tempo")) timeUnit = 60 / o.num("tempo", 120, 20, 300);
    // Equal answers mean both or neither were given, and either way the length would be ambiguous.
    if (o.has("beats") == o.has("duration"))
        fail("", "give exactly one of \"duration\" (seconds) or \"beats\" (with \"tempo\")");
    if (o.has("beats")) {
        if (!o.has("tempo")) fail(o.at("beats"), "beats need a \"tempo\"");
        // 16 beats at tempo 120 last 16 * 0.5 = 8 s.
        r.duration = o.num("beats", 4, 0.01, 10000) * timeUnit;
    } else {
        r.duration = o.num("duration", 1, 0.01, 600);
    }
    if (o.has("layers")) {
        const json& list = array(o.get("layers"), o.at("layers"));
        for (std::size_t i = 0; i < list.size(); ++i)
            r.layers.push_back(
                readLayer(list[i], childPointer(o.at("layers"), std::to_string(i)), r));
    }
    if (o.has("tracks")) {
        // Tracks get seeds of their own, 7920 and 7921 for the first two with seed 1, so that
        // tracks humanised alike do not shift in step. The multiplier keeps neighbouring recipe
        // seeds from sharing track seeds unless there are thousands of tracks.
        const json& list = array(o.get("tracks"), o.at("tracks"));
        for (std::size_t i = 0; i < list.size(); ++i)
            r.tracks.push_back(readTrack(list[i], childPointer(o.at("tracks"), std::to_string(i)),
                                         r, timeUnit, r.seed * 7919 + i + 1));
    }
    if (r.layers.empty() && r.tracks.empty()) fail("", "a recipe needs \"layers\" or \"tracks\"");
    if (o.has("master")) r.master = readMaster(o.get("master"), o.at("master"), r.loop);
    // Comes after the master section and also covers a recipe without one, whose default fades
    // would otherwise dip the sound at the join.
    if (r.loop) r.master.fadeIn = r.master.fadeOut = 0;
    o.finish();
    return r;
}

Recipe loadRecipe(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw RecipeError(file.string() + ": cannot be read");
    // A syntax error and a recipe error both leave as RecipeError with the file name in front, for
    // example "x.json: /layers/0/env: ...", so the caller can print the message as it is.
    try {
        return parseRecipe(json::parse(in));
    } catch (const json::parse_error& e) {
        throw RecipeError(file.string() + ": not valid JSON: " + e.what());
    } catch (const RecipeError& e) {
        throw RecipeError(file.string() + ": " + e.what());
    }
}

}  // namespace sound_synth
