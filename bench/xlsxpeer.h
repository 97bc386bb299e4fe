// The peer of the workbook benchmarks: Debian's libxlsxwriter, loaded at run time so that the
// benchmarks build without it and report its absence instead.
#pragma once

#include <dlfcn.h>

#include <xlsxwriter.h>

namespace vz::bench {

// The types come from the library's own header, so calls through these pointers are checked by the
// compiler, while decltype evaluates nothing and so leaves no symbol to link.
struct Peer {
    decltype(&workbook_new_opt) nieuw;
    decltype(&workbook_add_worksheet) blad;
    decltype(&workbook_add_format) formaat;
    decltype(&format_set_num_format) getalformaat;
    decltype(&format_set_bold) vet;
    decltype(&worksheet_write_string) tekst;
    decltype(&worksheet_write_number) getal;
    decltype(&worksheet_set_column) kolom;
    decltype(&workbook_close) sluiten;
};

// The library is looked for once, and a failure is remembered as null, which callers must test.
// The handle is never closed, so the pointers stay valid until the process ends.
inline const Peer* peer() {
    static const Peer* p = []() -> const Peer* {
        void* h = dlopen("libxlsxwriter.so.4", RTLD_NOW);
        if (!h) return nullptr;
        // Static, because its address is handed out after the lambda has returned.
        static Peer q;
        // The compiler cannot check that the name in the text is the function the member was
        // declared from; keep the two alike.
        q.nieuw = reinterpret_cast<decltype(q.nieuw)>(dlsym(h, "workbook_new_opt"));
        q.blad = reinterpret_cast<decltype(q.blad)>(dlsym(h, "workbook_add_worksheet"));
        q.formaat = reinterpret_cast<decltype(q.formaat)>(dlsym(h, "workbook_add_format"));
        q.getalformaat = reinterpret_cast<decltype(q.getalformaat)>(dlsym(h, "format_set_num_format"));
        q.vet = reinterpret_cast<decltype(q.vet)>(dlsym(h, "format_set_bold"));
        q.tekst = reinterpret_cast<decltype(q.tekst)>(dlsym(h, "worksheet_write_string"));
        q.getal = reinterpret_cast<decltype(q.getal)>(dlsym(h, "worksheet_write_number"));
        q.kolom = reinterpret_cast<decltype(q.kolom)>(dlsym(h, "worksheet_set_column"));
        q.sluiten = reinterpret_cast<decltype(q.sluiten)>(dlsym(h, "workbook_close"));
        return &q;
    }();
    return p;
}

}  // namespace vz::bench
