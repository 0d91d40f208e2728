// A started main window connected to an embedded CAD whose user answers from a script.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"
#include "tests/samples_dir.h"

namespace velsorn::testing {

class CadForm : public AppFolder {
protected:
    void SetUp() override {
        AppFolder::SetUp();
        user = std::make_shared<cad::ScriptedInteraction>();
        cad = std::make_shared<cad::CadApplication>(user);
        cad->NewDrawing();
    }

    // The window with the CAD as its host; the hooks count the minimise and restore calls.
    TForm1& StartWithCad() {
        TForm1& f = Start();
        f.Host.application = cad;
        f.HostHooks.minimise = [this] { ++minimised; };
        f.HostHooks.restore = [this] { ++restored; };
        return f;
    }

    static std::filesystem::path Samples() { return SamplesDir(); }
    void OpenSample(const std::string& file) {
        cad::Drawing d;
        cad::LoadDxf(Samples() / file, d);
        cad->OpenDrawing(std::move(d), file);
    }

    host::Ref<host::IDocument> Doc() { return cad->ActiveDocument(); }
    host::Ref<host::IBlock> ModelSpace() { return Doc()->ModelSpace(); }
    const std::string& History() { return cad->document()->history; }
    bool HasSelectionSet(const std::string& name) {
        auto sets = Doc()->SelectionSets();
        for (int i = 0; i < sets->Count(); ++i)
            if (sets->Item(i)->Name() == name) return true;
        return false;
    }

    std::shared_ptr<cad::ScriptedInteraction> user;
    std::shared_ptr<cad::CadApplication> cad;
    int minimised = 0, restored = 0;
};

}  // namespace velsorn::testing
