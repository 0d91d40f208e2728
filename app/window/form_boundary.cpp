// The boundary-line tool: the user selects the site's lines and the lines at 5 m and 10 m
// outside it are drawn as one undo step.
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/building_model.h"
#include "host/acquisition.h"
#include "sun/boundary_lines.h"

namespace velsorn {

void TForm1::Button20Click() {
    if (!host::IsHostRunning(Host)) return;
    host::Ref<host::IDocument> doc;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        doc = app->ActiveDocument();
    } catch (const host::HostError&) {
        return;
    }

    bool group_open = false;
    try {
        doc->StartUndoMark();
        group_open = true;
        MinimiseMainWindow(*this);
        EntityLists lists;
        int count = 0;
        {
            host::Ref<host::ISelectionSet> set = host::GetTempSelectionSet(*doc);
            doc->Utility()->Prompt("敷地の線分、ポリラインを選択 : \r\n");
            try {
                set->SelectOnScreen();
                count = host::ReadSelectedEntities(*set, lists);
            } catch (...) {
                set->Delete();
                throw;
            }
            set->Delete();
        }
        RestoreMainWindow(*this);
        if (count > 0) {
            Outline.ChainLines = lists.lines;
            ExtrudeLines(Outline.ChainLines);
            PolylinesToEdges(lists, Outline.ChainLines);
            ArcsToEdges(lists.arcs, 10, Outline.ChainLines);
            CirclesToEdges(lists.circles, false, 10, Outline.ChainLines);
            EllipsesToEdges(lists.ellipses, 10, Outline.ChainLines);
            MakeKyoukaisen(*doc);
        }
    } catch (const host::HostError& e) {
        // A cancelled selection ends the tool; a failing call is shown on the command line,
        // where the tool writes its own messages.
        if (!e.cancelled() && !e.quiet()) {
            try {
                doc->Utility()->Prompt(std::string(e.what()) + "\r\n");
            } catch (const host::HostError&) {
            }
        }
    }
    RestoreMainWindow(*this);
    if (group_open) {
        try {
            doc->EndUndoMark();
        } catch (const host::HostError&) {
        }
    }
}

void TForm1::MakeKyoukaisen(host::IDocument& AppDoc) { velsorn::MakeKyoukaisen(Outline, AppDoc); }

}  // namespace velsorn
