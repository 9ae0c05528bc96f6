#pragma once

#include "plain_app_state.h"

namespace HOG {

// The credits. PENDING(credits): nothing is shown yet.
class AuthorsMovie : public PlainAppState<AuthorsMovie> {
public:
    const char* getName() const override { return "AuthorsMovie"; }
};

}  // namespace HOG
