#pragma once

#include "platform/reflect/DataError.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace sneak {

class SceneObject;
class Component;
struct TypeInfo;
struct Services;

// Where a value being read from data sits, where to report faults, and how `@path`
// references find their objects.
class LoadContext {
public:
    using ObjectFinder = std::function<SceneObject*(std::string_view path)>;

    LoadContext(std::string file, DataErrors& errors, ObjectFinder finder = {})
        : file_(std::move(file)), errors_(errors), finder_(std::move(finder)) {}

    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }
    DataErrors& Errors() { return errors_; }
    size_t ErrorCount() const { return errors_.size(); }
    // The systems that named values (clips, textures) are found in; null outside a world.
    const Services* GetServices() const { return services_; }
    void SetServices(const Services* services) { services_ = services; }

    // Records a fault at the current path; always returns false so loaders can
    // `return ctx.Fail(...)`.
    bool Fail(std::string reason);

    class Scope {
    public:
        Scope(LoadContext& ctx, size_t keep) : ctx_(ctx), keep_(keep) {}
        ~Scope() { ctx_.path_.resize(keep_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
        size_t keep_;
    };
    [[nodiscard]] Scope Push(std::string_view key);
    [[nodiscard]] Scope Push(size_t index);
    // Appends an already escaped pointer such as "/objects/2/components/0".
    [[nodiscard]] Scope PushRaw(std::string_view pointer);

    // Resolves "@A/B" to its object, reporting a fault (and returning null) when the
    // text is no reference or names nothing. `what` is only for the message.
    SceneObject* ResolveObject(std::string_view ref);
    // Resolves "@A/B" or "@A/B:Type" to a component that is a `want` (any component
    // type when null). Without ":Type" the first component of the wanted type is used.
    Component* ResolveComponent(std::string_view ref, const TypeInfo* want,
                                const std::function<bool(Component*)>& isWanted);

private:
    std::string file_;
    std::string path_;
    DataErrors& errors_;
    ObjectFinder finder_;
    const Services* services_ = nullptr;
};

} // namespace sneak
