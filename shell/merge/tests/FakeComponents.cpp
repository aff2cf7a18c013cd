// Recording stand-ins for the two components, built as one module per ProgID (the
// FAKE_RASKEL define picks which). Every call is logged; a script makes chosen calls fail.
//
//   dispatch id 9001, method (text): the script, "dispid:n[:result],..." - the n-th call of
//                                    that dispatch id returns `result` (default 0 for the
//                                    PDF calls, -5 for RunRaskel)
//   dispatch id 9002, property get:  the log, one call per line: "<dispid>(<args>)=<result>"
//
// The PDF fake hands out ids 1, 2, 3, ... per load. The image fake creates the "out=" file of
// an appending call it answers with 0, as the real component would.
#include "component/ComponentServer.h"

#include <charconv>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// One object holds one script, one log and one set of call counts, so a new object starts from
// nothing.
class Recorder : public component::ServerObject {
public:
    bool Invoke(std::int32_t dispId, component::CallKind kind, std::span<const component::Value> args,
                component::Value& result) override {
        // The two control ids are handled before the counting, so loading a script or reading the
        // log neither shifts an occurrence number nor adds a log line.
        if (dispId == 9001) {
            const std::string* script = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
            if (!script)
                return false;
            ParseScript(*script);
            result = std::int32_t{1};
            return true;
        }
        if (dispId == 9002) {
            result = m_log;
            return kind == component::CallKind::PropertyGet;
        }
        if (kind != component::CallKind::Method || !Known(dispId))
            return false;
        // Occurrences start at 1 and are counted separately for each dispatch id.
        const int occurrence = ++m_calls[dispId];
        std::int32_t answer = Default(dispId, args);
        auto scripted = m_script.find({dispId, occurrence});
        // A scripted call skips Effect, so it returns its result without handing out a document id
        // or writing a file.
        if (scripted != m_script.end())
            answer = scripted->second;
        else
            Effect(dispId, args, answer);
        m_log += std::to_string(dispId) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i)
                m_log += ",";
            // Text and 32-bit integers are logged; another type would leave its place between the
            // commas empty.
            if (auto text = std::get_if<std::string>(&args[i]))
                m_log += *text;
            else if (auto number = std::get_if<std::int32_t>(&args[i]))
                m_log += std::to_string(*number);
        }
        m_log += ")=" + std::to_string(answer) + "\n";
        result = answer;
        return true;
    }

private:
    // Replaces the earlier script but leaves the call counts alone, so occurrences count from the
    // creation of the object. "305:1:0" becomes {305, 1} -> 0, and "203:2" takes its result from
    // FailureOf.
    void ParseScript(const std::string& script) {
        m_script.clear();
        std::size_t start = 0;
        while (start < script.size()) {
            std::size_t end = script.find(',', start);
            if (end == std::string::npos)
                end = script.size();
            std::vector<int> fields;
            const char* p = script.data() + start;
            const char* stop = script.data() + end;
            while (p < stop) {
                int value = 0;
                // from_chars also reads a minus sign, as in "1610809344:1:-7". Text that is not a
                // number ends the entry, and the fields read so far are used.
                auto [next, ec] = std::from_chars(p, stop, value);
                if (ec != std::errc())
                    break;
                fields.push_back(value);
                p = next < stop && *next == ':' ? next + 1 : next;
                if (next == stop)
                    break;
            }
            // An entry with just a dispatch id is ignored, since it names no occurrence.
            if (fields.size() >= 2)
                m_script[{fields[0], fields[1]}] = fields.size() >= 3 ? fields[2] : FailureOf(fields[0]);
            start = end + 1;
        }
    }

#ifdef FAKE_RASKEL
    static bool Known(std::int32_t dispId) {
        return dispId == 0x60030000;
    }
    // Not 0, the one result the TIFF merger accepts from an append.
    static std::int32_t FailureOf(int) {
        return -5;
    }
    std::int32_t Default(std::int32_t, std::span<const component::Value>) {
        return 0;
    }
    // Adds one line to the output file for each append, so tests can count the appends a file
    // received.
    void Effect(std::int32_t, std::span<const component::Value> args, std::int32_t& answer) {
        const std::string* text = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
        if (!text || answer != 0)
            return;
        // Only the append string has a space before "out=". The info call has ";out=info_p", finds
        // no match here and creates no file.
        const std::size_t at = text->find("; out=");
        if (at == std::string::npos)
            return;
        // The search starts after the six characters of "; out=", and the path runs up to the next
        // ";".
        const std::size_t end = text->find(';', at + 6);
        // Append mode keeps what is already in the file, so an old output that was not removed
        // would show in its contents.
        std::ofstream(text->substr(at + 6, end - (at + 6)), std::ios::app) << "page\n";
    }
#else
    static bool Known(std::int32_t dispId) {
        return dispId == 203 || dispId == 204 || dispId == 206 || dispId == 207 || dispId == 212 ||
               dispId == 305 || dispId == 1502;
    }
    // 0 counts as failure for the PDF calls: the merger expects 1, or an id other than 0.
    static std::int32_t FailureOf(int) {
        return 0;
    }
    // Call 203 answers with the id of the latest load; the others answer 1.
    std::int32_t Default(std::int32_t dispId, std::span<const component::Value>) {
        return dispId == 203 ? m_lastId : 1;
    }
    void Effect(std::int32_t dispId, std::span<const component::Value>, std::int32_t& answer) {
        // Only a load that is not scripted gets a new id; selecting or closing a document leaves
        // m_lastId as it is.
        if (dispId == 206 && answer == 1)
            m_lastId = ++m_nextId;
        if (dispId == 203)
            answer = m_lastId;
    }
    int m_nextId = 0;
    int m_lastId = 0;
#endif

    // Keyed by dispatch id and occurrence.
    std::map<std::pair<int, int>, std::int32_t> m_script;
    std::map<int, int> m_calls;
    std::string m_log;
};

std::unique_ptr<component::ServerObject> MakeRecorder() {
    return std::make_unique<Recorder>();
}

} // namespace

const component::ClassInfo& component::ModuleClass() {
#ifdef FAKE_RASKEL
    // A static local, so the reference returned below stays valid after the call.
    static const ClassInfo info{"Raskel50Vic.ClsRaskel50", "{0F3B1C2D-7A44-4E0B-9C51-6D2E8A9B3F01}",
                                "recording image conversion component", &MakeRecorder};
#else
    static const ClassInfo info{"iSED.QuickPDF", "{0F3B1C2D-7A44-4E0B-9C51-6D2E8A9B3F02}",
                                "recording PDF component", &MakeRecorder};
#endif
    return info;
}
