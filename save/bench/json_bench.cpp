// Printing and reading speed of the JSON layer on a ~10 MB save-like
// document and the ~19 MB colony world, beside RapidJSON (full-precision
// numbers) and nlohmann::json on the same texts.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <map>
#include <string>

#include "save/bench/bench_world.h"
#include "save/json.h"
#include "save/record.h"

namespace json = mirt::save::json;
using json::Array;
using json::Object;
using json::Value;

namespace {

class Rng {
public:
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_ = 42;
};

Value vec3(Rng& r, float scale) {
    return Array{Value(r.range(-scale, scale)), Value(r.range(-scale, scale)),
                 Value(r.range(-scale, scale))};
}

Value placed_building(Rng& r, std::uint64_t id) {
    static const char* const kinds[] = {"woodcutter", "quarry", "farmhouse", "well", "tavern",
                                        "smithy", "granary", "watchtower"};
    Value b;
    b["id"] = id;
    b["kind"] = kinds[r.next() % 8];
    b["pos"] = vec3(r, 4000.0f);
    b["rot"] = Array{Value(r.unit()), Value(r.unit()), Value(r.unit()), Value(r.unit())};
    b["hp"] = static_cast<std::uint32_t>(r.next() % 1000);
    b["level"] = static_cast<std::uint8_t>(r.next() % 5);
    b["built"] = r.next() % 2 == 0;
    b["name"] = "Huis van \"de Molenaar\" nr. " + std::to_string(id);
    b["offset"] = static_cast<std::int32_t>(r.next() % 2000) - 1000;
    Array stock;
    for (int i = 0; i < 4; ++i) {
        Value s;
        s["item"] = kinds[r.next() % 8];
        s["count"] = static_cast<std::uint32_t>(r.next() % 200);
        s["quality"] = static_cast<double>(r.unit());
        stock.push_back(std::move(s));
    }
    b["stock"] = std::move(stock);
    b["tags"] = Value::empty_array();
    b["owner"] = Value();
    return b;
}

Value colonist(Rng& r, std::uint64_t id) {
    Value c;
    c["uid"] = id;
    c["name"] = "Colonist\t" + std::to_string(id) + " \xc3\xa9l\xc3\xa8ve";
    c["pos"] = vec3(r, 4000.0f);
    c["vel"] = vec3(r, 3.0f);
    c["hunger"] = r.unit();
    c["fatigue"] = r.unit();
    c["mood"] = static_cast<double>(r.range(-1.0f, 1.0f));
    c["job"] = r.next() % 3 == 0 ? Value() : Value("haul");
    c["ageDays"] = static_cast<std::uint64_t>(r.next() % 40000);
    c["seed"] = r.next();
    c["debt"] = -static_cast<std::int64_t>(r.next() % 100000) - 1;
    return c;
}

Value make_document() {
    Rng r;
    Value doc;
    doc["build"] = "0.42.1-dev";
    doc["format"] = 2;
    doc["name"] = "Mijn wereld";
    doc["savedAtUnix"] = std::uint64_t{1760000000};
    doc["worldFormat"] = 1;
    Value& data = doc["data"];
    Array buildings;
    for (std::uint64_t i = 0; i < 5000; ++i) buildings.push_back(placed_building(r, i));
    data["cfg"]["placed"] = std::move(buildings);
    Array people;
    for (std::uint64_t i = 0; i < 5000; ++i) people.push_back(colonist(r, i));
    data["cfg"]["colonists"] = std::move(people);
    Array heights;
    for (int i = 0; i < 30000; ++i) heights.emplace_back(r.range(-50.0f, 900.0f));
    data["runtime"]["heights"] = std::move(heights);
    Array counters;
    for (int i = 0; i < 15000; ++i) counters.emplace_back(r.next() % 100000);
    data["runtime"]["counters"] = std::move(counters);
    return doc;
}

nlohmann::json to_nlohmann(const Value& v) {
    switch (v.kind()) {
        case json::Kind::Null: return nullptr;
        case json::Kind::Bool: return *v.as_bool();
        case json::Kind::U64: return *v.as_u64();
        case json::Kind::I64: return *v.as_i64();
        case json::Kind::F64: return *v.as_f64();
        case json::Kind::String: return *v.as_string();
        case json::Kind::Array: {
            nlohmann::json a = nlohmann::json::array();
            for (const Value& e : *v.as_array()) a.push_back(to_nlohmann(e));
            return a;
        }
        case json::Kind::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& [k, e] : *v.as_object()) o[k] = to_nlohmann(e);
            return o;
        }
    }
    return nullptr;
}

// Rebuilt the way to_nlohmann builds its tree (members inserted in key
// order, depth first), so both trees have the same heap layout.
Value rebuild(const Value& v) {
    if (const Array* a = v.as_array()) {
        Array out;
        out.reserve(a->size());
        for (const Value& e : *a) out.push_back(rebuild(e));
        return Value(std::move(out));
    }
    if (const Object* o = v.as_object()) {
        Object out;
        for (const auto& [k, e] : *o) out.emplace(k, rebuild(e));
        return Value(std::move(out));
    }
    return v;
}

const Value& document() {
    static const Value doc = rebuild(make_document());
    return doc;
}

const nlohmann::json& nlohmann_document() {
    static const nlohmann::json doc = to_nlohmann(document());
    return doc;
}

// The two generated documents: 0 the document above, 1 the large colony
// world's stored value.
const Value& tree(std::int64_t doc) {
    static const Value world = rebuild(
        mirt::save::bench::make_world().to_json_value().value());
    return doc == 0 ? document() : world;
}

const nlohmann::json& nlohmann_tree(std::int64_t doc) {
    static const nlohmann::json world = to_nlohmann(tree(1));
    return doc == 0 ? nlohmann_document() : world;
}

// Text of a document: form 0 compact, 1 pretty.
const std::string& text_of(std::int64_t doc, std::int64_t form) {
    static std::string texts[2][2];
    std::string& t = texts[doc][form];
    if (t.empty()) t = form == 0 ? json::to_string(tree(doc)) : json::to_string_pretty(tree(doc));
    return t;
}

void label(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetLabel((state.range(0) == 0 ? std::string("doc") : std::string("world")) +
                   (state.range(1) == 0 ? " compact" : " pretty"));
}

// Args: document, form. Reading includes releasing the tree.
void reading_args(benchmark::internal::Benchmark* b) {
    b->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
}

void BM_Read(benchmark::State& state) {
    const std::string& text = text_of(state.range(0), state.range(1));
    for (auto _ : state) {
        auto v = json::read(text);
        benchmark::DoNotOptimize(v.ok());
    }
    label(state, text.size());
}
BENCHMARK(BM_Read)->Apply(reading_args);

void BM_RapidjsonRead(benchmark::State& state) {
    const std::string& text = text_of(state.range(0), state.range(1));
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        benchmark::DoNotOptimize(d.HasParseError());
    }
    label(state, text.size());
}
BENCHMARK(BM_RapidjsonRead)->Apply(reading_args);

void BM_NlohmannRead(benchmark::State& state) {
    const std::string& text = text_of(state.range(0), state.range(1));
    for (auto _ : state) {
        auto v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v.is_object());
    }
    label(state, text.size());
}
BENCHMARK(BM_NlohmannRead)->Apply(reading_args);

void BM_Print(benchmark::State& state) {
    const Value& doc = tree(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = state.range(1) == 0 ? json::to_string(doc) : json::to_string_pretty(doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    label(state, bytes);
}
BENCHMARK(BM_Print)->Apply(reading_args);

// The writers print the tree RapidJSON read from the same text.
void BM_RapidjsonPrint(benchmark::State& state) {
    const std::string& source = text_of(state.range(0), state.range(1));
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(source.data(), source.size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        if (state.range(1) == 0) {
            rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
            d.Accept(w);
        } else {
            rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
            w.SetIndent(' ', 2);
            d.Accept(w);
        }
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    label(state, bytes);
}
BENCHMARK(BM_RapidjsonPrint)->Apply(reading_args);

void BM_NlohmannPrint(benchmark::State& state) {
    const nlohmann::json& doc = nlohmann_tree(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = state.range(1) == 0 ? doc.dump() : doc.dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    label(state, bytes);
}
BENCHMARK(BM_NlohmannPrint)->Apply(reading_args);

// A map with integer keys written into a tree: its decimal keys come in
// numeric order, so most of them sort before the last one.
void BM_IntegerKeyedMapToValue(benchmark::State& state) {
    std::map<std::uint64_t, std::uint64_t> m;
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(state.range(0)); ++i) m[i] = i;
    for (auto _ : state) {
        Value v = mirt::save::record::to_value(m);
        benchmark::DoNotOptimize(v.is_object());
    }
}
BENCHMARK(BM_IntegerKeyedMapToValue)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
