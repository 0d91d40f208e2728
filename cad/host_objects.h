// Host objects of the embedded CAD: thin references into a CadDocument (owner and handle, or a
// table name) that look the record up on every call, so they never dangle.
#pragma once

#include <memory>

#include "cad/document.h"
#include "host/host.h"

namespace velsorn::cad {

using DocumentPtr = std::shared_ptr<CadDocument>;

host::Ref<host::IEntity> MakeEntityRef(const DocumentPtr& doc, Handle owner, Handle handle);
host::Ref<host::IBlock> MakeBlockRef(const DocumentPtr& doc, Handle owner);
host::Ref<host::IDocument> MakeDocumentRef(const DocumentPtr& doc);

}  // namespace velsorn::cad
