// Host objects of the embedded CAD: thin references into a CadDocument (owner and handle, or a
// table name) that look the record up on every call, so they never dangle.
#pragma once

#include <memory>

#include "cad/document.h"
#include "core/angles.h"
#include "host/host.h"

namespace velsorn::cad {

// The host keeps 64-bit reals: a point handed to it is rounded to them.
inline TAcadPoint Rounded(TAcadPoint p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)};
}

using DocumentPtr = std::shared_ptr<CadDocument>;

host::Ref<host::IEntity> MakeEntityRef(const DocumentPtr& doc, Handle owner, Handle handle);
host::Ref<host::IBlock> MakeBlockRef(const DocumentPtr& doc, Handle owner);
host::Ref<host::IDocument> MakeDocumentRef(const DocumentPtr& doc);

}  // namespace velsorn::cad
