// The former name of the feedback interface, kept while code written against it is moved over.
#pragma once

#include "core/feedback.h"

namespace velsorn {
using RunFeedback = Feedback;
}  // namespace velsorn
