// The independent DXF reader's audit of files we wrote (Debian's ezdxf under the system
// interpreter), for the tests that save drawings.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velsorn {

// Opens each file in the independent reader and audits it; returns its complaints, "" when all are
// clean, "SKIP" when the reader is not installed. One interpreter for all files: it starts slowly.
inline std::string EzdxfComplaints(const std::vector<std::filesystem::path>& files) {
    static const bool available = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
    if (!available) return "SKIP";
    std::string cmd =
        "/usr/bin/python3 -c \"import ezdxf,sys\n"
        "bad = 0\n"
        "for f in sys.argv[1:]:\n"
        "    try:\n"
        "        a = ezdxf.readfile(f).audit()\n"
        "    except Exception as e:\n"
        "        print(f, 'unreadable:', e); bad = 1; continue\n"
        "    for e in a.errors: print(f, 'error:', e.message); bad = 1\n"
        "    for x in a.fixes: print(f, 'fixed:', x.message); bad = 1\n"
        "sys.exit(bad)\"";
    for (const std::filesystem::path& f : files) cmd += " '" + f.string() + "'";
    cmd += " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    int rc = p ? ::pclose(p) : -1;
    return rc == 0 ? "" : (out.empty() ? "exit code " + std::to_string(rc) : out);
}

#define EXPECT_EZDXF_CLEAN(...)                                                    \
    do {                                                                           \
        std::string complaints = EzdxfComplaints({__VA_ARGS__});                   \
        if (complaints == "SKIP") GTEST_SKIP() << "/usr/bin/python3 has no ezdxf"; \
        EXPECT_EQ(complaints, "");                                                 \
    } while (0)

}  // namespace velsorn
