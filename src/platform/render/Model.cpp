/*
 * Loads the model descriptions from the asset folder and resolves the names by which scene data
 * refers to them. ModelBank::Load reads each JSON file, with ReadPart filling one part at a time,
 * and problems gather in the shared error list so that one run can report many. The bank takes the
 * new models only if that list did not grow. Field loading later finds the bank through the
 * context's services and stores a plain pointer into it.
 */
#include "platform/render/Model.hpp"

#include "platform/object/Services.hpp"
#include "platform/reflect/DataRecord.hpp"
#include "platform/reflect/JsonFile.hpp"

#include <algorithm>

namespace sneak {

namespace {

bool ReadPart(const nlohmann::json& j, LoadContext& ctx, ModelPart& part) {
    DataRecord r(j, ctx, "a model part");
    if (!r.IsObject()) return ctx.Fail("expected a part object, got " + JsonTypeName(j));
    r.Read("kind", part.kind, true);
    r.Read("size", part.size);
    r.Read("position", part.position);
    r.Read("rotation", part.rotation);
    // Tests for the key, not the value: a part that spells out white, [1, 1, 1], still has a
    // colour of its own and is not tinted.
    part.tinted = r.Take("color") == nullptr;
    r.Read("color", part.color);
    if (r.Read("radius", part.radius) && part.radius < 0) {
        auto s = ctx.Push("radius");
        ctx.Fail("a radius is not negative");
    }
    if (r.Read("segments", part.segments) && (part.segments < 3 || part.segments > 64)) {
        auto s = ctx.Push("segments");
        ctx.Fail("segments go from 3 to 64");
    }
    std::vector<std::vector<float>> points;
    const bool needsPoints =
        part.kind == ModelPartKind::Extrusion || part.kind == ModelPartKind::Lathe;
    // Other kinds may leave the points out, but if given they are still checked as pairs and
    // stored.
    if (r.Read("points", points, needsPoints)) {
        auto s = ctx.Push("points");
        for (size_t i = 0; i < points.size(); ++i) {
            auto k = ctx.Push(i);
            if (points[i].size() != 2) {
                ctx.Fail("a point is two numbers");
                continue;
            }
            part.points.push_back({points[i][0], points[i][1]});
        }
        // Counts the points as written, not those kept, so a malformed one is not reported twice:
        // an outline of three with one bad point fails for that point only.
        if (needsPoints && points.size() < (part.kind == ModelPartKind::Lathe ? 2u : 3u))
            ctx.Fail(part.kind == ModelPartKind::Lathe ? "a lathe profile has two points or more"
                                                       : "an outline has three points or more");
        if (part.kind == ModelPartKind::Lathe &&
            std::any_of(part.points.begin(), part.points.end(),
                        [](const auto& p) { return p[0] < 0; }))
            ctx.Fail("a lathe profile's radii are not negative");
    }
    // Zero is allowed here, unlike in a model's own size. The break gives one error even when
    // several axes are negative.
    for (float v : {part.size.x, part.size.y, part.size.z})
        if (v < 0) {
            auto s = ctx.Push("size");
            ctx.Fail("a part's size is not negative");
            break;
        }
    return r.Finish();
}

} // namespace

bool ModelBank::Load(const std::filesystem::path& assetDir, DataErrors& errors) {
    namespace fs = std::filesystem;
    const fs::path dir = assetDir / kFolder;
    std::vector<std::unique_ptr<Model>> models;
    // The list may already hold errors from other loads, so only growth past this count means
    // failure here.
    const size_t before = errors.size();
    std::error_code ec;
    // A missing folder is no error: the bank ends up empty and the load succeeds.
    if (fs::is_directory(dir, ec)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory order is unspecified; sorting keeps the order of errors and models the same on
        // every machine.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            nlohmann::json doc;
            if (!ReadJsonFile(file, "model", doc, errors)) continue;
            LoadContext ctx(file.string(), errors);
            DataRecord r(doc, ctx, "a model");
            auto m = std::make_unique<Model>();
            m->name = file.stem().string();
            if (r.Read("size", m->size, true) &&
                (m->size.x <= 0 || m->size.y <= 0 || m->size.z <= 0)) {
                auto s = ctx.Push("size");
                ctx.Fail("a model's size is positive on every axis");
            }
            if (const nlohmann::json* parts = r.Take("parts", true)) {
                auto s = ctx.Push("parts");
                if (!parts->is_array() || parts->empty()) {
                    ctx.Fail("expected a list of one part or more");
                } else {
                    m->parts.resize(parts->size());
                    for (size_t i = 0; i < parts->size(); ++i) {
                        auto k = ctx.Push(i);
                        // The result can be ignored because failures are judged by the error count
                        // at the end.
                        ReadPart((*parts)[i], ctx, m->parts[i]);
                    }
                }
            }
            r.Finish();
            models.push_back(std::move(m));
        }
    }
    if (errors.size() != before) return false;
    // This destroys the models held before, so pointers obtained from an earlier load must not be
    // used after it.
    models_ = std::move(models);
    return true;
}

const Model* ModelBank::Find(std::string_view name) const {
    for (const auto& m : models_)
        if (m->name == name) return m.get();
    return nullptr;
}

bool FieldTraits<const Model*>::Load(const Model*& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a model name, got " + JsonTypeName(j));
    const std::string& name = j.get_ref<const std::string&>();
    const ModelBank* bank = ctx.GetServices() ? ctx.GetServices()->models : nullptr;
    if (!bank) return ctx.Fail("no model list is loaded to find models in");
    // An unknown name leaves `out` null, not at its former value.
    out = bank->Find(name);
    if (!out)
        return ctx.Fail("unknown model \"" + name + "\" (no " + ModelBank::kFolder + "/" + name +
                        ".json)");
    return true;
}

void FieldTraits<const Model*>::Format(const Model* v, std::string& out) {
    out += v ? "\"" + v->name + "\"" : std::string("null");
}

} // namespace sneak
