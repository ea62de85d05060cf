#pragma once

// Verifies the executable's checksum and inflates the setup script into
// g.scriptBuffer. On failure it has shown its message; the process then ends.
bool VerifyAndLoadScript();
