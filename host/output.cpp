// Drawing output to the host: numbered blocks, layer and linetype preparation, placement.
#include "host/output.h"
#include "core/text.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace velsorn::host {

namespace {

// Runs f; any host failure becomes a quiet end of the operation.
template <class F>
auto Quietly(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const HostError& e) {
        // A quiet error passes through untouched; a failed or cancelled one keeps its text but
        // changes kind, so callers further up show nothing.
        if (e.quiet()) throw;
        throw HostError(e.what(), HostError::Kind::Quiet);
    }
}

// Selects the last entity into a fresh "ssTemp"; the set is deleted whatever happens.
template <class F>
auto WithLastEntity(IDocument& doc, F&& use) -> decltype(use(std::declval<ISelectionSet&>())) {
    Ref<ISelectionSet> set = GetTempSelectionSet(doc);
    try {
        set->Select(SelectMode::Last, TAcadPoint{}, TAcadPoint{});
        // The result is taken by value before the set is deleted, so the callback must return
        // something that does not depend on the set.
        auto result = use(*set);
        set->Delete();
        return result;
    } catch (...) {
        // A second failure while cleaning up is swallowed, so that the rethrow below carries the
        // original error.
        try {
            set->Delete();
        } catch (const HostError&) {
        }
        throw;
    }
}

}  // namespace

bool IsHostRunning(const HostLink& link) { return link.application && link.application->HasActiveDocument(); }

std::shared_ptr<IApplication> ConnectToHost(const HostLink& link) {
    // A missing application and an application without an open drawing end in the same error.
    if (!IsHostRunning(link)) throw HostError("CADが起動していません.");
    return link.application;
}

void BringHostToFront(IApplication& app) { app.BringToFront(); }

long long BlockNumber(std::string_view name, std::string_view prefix) {
    // The name must be longer than the prefix, which also guarantees that the first character of
    // the rest exists.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    // The rest must be a whole decimal integer; anything else counts as 0.
    std::string_view rest = name.substr(prefix.size());
    std::size_t i = 0;
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        i = 1;
    }
    if (i == rest.size()) return 0;
    long long value = 0;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c < '0' || c > '9') return 0;
        // Tested before multiplying. With value 214748364 a next digit 7 is accepted, giving
        // 2147483647, while 8 lowers the limit to 214748363 and the name counts as 0.
        if (value > (0x7fffffffLL - (c - '0')) / 10) return 0;  // beyond a 32-bit integer
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

Ref<IBlock> AddNumberedBlock(IApplication& app, std::string_view prefix) {
    Ref<IBlocks> blocks = app.ActiveDocument()->Database()->Blocks();
    // Starting at -1 makes the first block number 0, and negative numbers never raise it. With
    // prefix "T", the names T3, T12 and Tx count as 3, 12 and 0, so the new block is T13.
    long long max = -1;
    const int n = blocks->Count();
    for (int i = 0; i < n; ++i) {
        const std::string name = blocks->Item(i)->Name();
        if (name.size() <= prefix.size()) continue;
        const long long number = BlockNumber(name, prefix);
        if (number > max) max = number;
    }
    return blocks->Add(TAcadPoint{0, 0, 0}, std::string(prefix) + std::to_string(max + 1));
}

void EnsureLinetype(IApplication& app, const std::string& name, const std::string& file) {
    Ref<IDocument> doc = app.ActiveDocument();
    Ref<ILinetypes> types = doc->Database()->Linetypes();
    // Names are compared without regard to ASCII case, and the search comes first because loading
    // a linetype that is already present is an error.
    const std::string wanted = UpperAscii(name);
    const int n = types->Count();
    for (int i = 0; i < n; ++i)
        if (UpperAscii(types->Item(i)->Name()) == wanted) return;
    types->Load(name, file);
}

void EnsureLayer(IApplication& app, const std::string& name) { app.ActiveDocument()->Database()->Layers()->Add(name); }

void DeleteBlockDefinition(IDocument& doc, const std::string& name) {
    Ref<IBlocks> blocks = doc.Database()->Blocks();
    const int n = blocks->Count();
    for (int i = 0; i < n; ++i) {
        Ref<IBlock> block = blocks->Item(i);
        // Only the block's own name is folded, so callers must pass the name in upper case. A name
        // that is not found is silently ignored.
        if (UpperAscii(block->Name()) == name) {
            Quietly([&] {
                block->Delete();
                return 0;
            });
            return;
        }
    }
}

Ref<ISelectionSet> GetTempSelectionSet(IDocument& doc) {
    Ref<ISelectionSets> sets = doc.SelectionSets();
    const int n = sets->Count();
    for (int i = 0; i < n; ++i) {
        Ref<ISelectionSet> set = sets->Item(i);
        if (set->Name() == kTempSelectionSet) {
            // An existing set is reused because adding a taken name is an error; clearing it drops
            // entities left from an earlier selection.
            set->Clear();
            return set;
        }
    }
    return sets->Add(kTempSelectionSet);
}

long long LastEntityId(IDocument& doc) {
    // The wrapper encloses the whole selection, so a failure to create, fill or delete the set
    // also ends quietly.
    return Quietly([&] {
        return WithLastEntity(doc, [](ISelectionSet& set) -> long long {
            return set.Count() > 0 ? set.Item(0)->ObjectID() : 0;
        });
    });
}

bool ExplodeLastInsert(IDocument& doc, const std::string& name, TAcadPoint& insertion) {
    return WithLastEntity(doc, [&](ISelectionSet& set) {
        if (set.Count() == 0) return false;
        Ref<IEntity> entity = set.Item(0);
        if (entity->EntityName() != "AcDbBlockReference") return false;
        auto& ref = As<IBlockReference>(*entity);
        if (ref.Name() != name) return false;
        // The insertion point is written only once type and name have matched; otherwise the
        // caller's value stays as it was. It must be read before the reference is deleted, and
        // exploding must also come first because the parts are made from the reference.
        insertion = ref.InsertionPoint();
        ref.Explode();
        ref.Delete();
        return true;
    });
}

Placement PlaceBlockInteractively(IApplication& app, IDocument& doc, IBlock& block, std::string_view what,
                                  std::string_view tail, const WindowHooks& hooks) {
    // Taken before the command is sent, so that comparing it afterwards shows whether an entity
    // was added.
    const long long before = LastEntityId(doc);
    if (hooks.minimise) hooks.minimise();
    const std::string name = block.Name();
    try {
        if (!what.empty())
            doc.Utility()->Prompt(std::string(what) + "の挿入位置を指定して下さい．続いて回転角度を指定します．\n");
        app.SendCommand("-INSERT " + name + std::string(tail));
        // The user may take as long as needed; the command's name tells that it still runs.
        while (VariableText(doc.GetVariable("CMDNAMES")) == "-INSERT") {
            if (hooks.wait_step) hooks.wait_step();
            else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (...) {
        // The window is restored on this path too, before the error travels on.
        if (hooks.restore) hooks.restore();
        throw;
    }
    if (hooks.restore) hooks.restore();

    Placement result;
    // An unchanged last entity means that nothing was inserted, so the definition is kept and the
    // result says not placed.
    if (LastEntityId(doc) == before) return result;
    if (ExplodeLastInsert(doc, name, result.insertion)) {
        // Possible only now that the reference is gone, since a referenced block cannot be
        // deleted. If the deletion fails, the quiet error leaves before a placement is reported.
        DeleteBlockDefinition(doc, UpperAscii(name));
        result.placed = true;
    }
    return result;
}

void PlaceBlockAt(IDocument& doc, const std::string& name, TAcadPoint at, double rotation) {
    // The host returns the new reference directly, so no search for the last entity is needed.
    // Explode, delete the reference, then delete the definition: the same order as in the
    // interactive case.
    Ref<IBlockReference> ref = doc.ModelSpace()->InsertBlock(at, name, 1, 1, 1, rotation);
    ref->Explode();
    ref->Delete();
    DeleteBlockDefinition(doc, UpperAscii(name));
}

}  // namespace velsorn::host
