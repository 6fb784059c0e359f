// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/calclinkscript.h"

namespace sheets {

// Returns the helper's source as one string. Before reading input it answers once: ok with
// hello=1, or ok=false with notInstalled when the uno module cannot be imported, and then it
// exits. After that, each non-empty input line is a JSON object whose "op" selects a handler. Each
// answer is one JSON line: ok=true merged with the handler's fields, or ok=false with the
// exception's type and text plus a gone flag. Handling stops after a close request.
QString calcLinkScript()
{
    // The start request must come first, because the other handlers use the document, sheet and
    // desktop it sets. It launches the office program on a named pipe with its own profile. It
    // then retries resolving every 0.25 s until it connects, the process exits, or the timeout
    // passes (90 s unless given). Cell A1 gets the colour, size and centring for the title.
    // snapshot replaces any earlier hidden copy, and restore copies rows back from it, then
    // removes it. If input ends without close while the program was started, close still runs.
    return QStringLiteral(R"PY(
import io, json, os, subprocess, sys, time

out = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8", newline="\n")
inp = io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8")

def answer(**kw):
    out.write(json.dumps(kw, ensure_ascii=False) + "\n")
    out.flush()

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    answer(ok=False, notInstalled=True, error="the python3 UNO bridge is missing")
    sys.exit(0)

proc = None
doc = None
sheet = None
desktop = None
backup = None

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p

def number_format(code):
    formats = doc.NumberFormats
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    key = formats.queryKey(code, locale, False)
    if key == -1:
        key = formats.addNew(code, locale)
    return key

def start(req):
    global proc, doc, sheet, desktop
    url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % req["pipe"]
    args = [req["soffice"], "--nologo", "--norestore", "--nodefault", "--nolockcheck",
            "-env:UserInstallation=" + req["profile"], "--accept=pipe,name=%s;urp;" % req["pipe"]]
    if req.get("headless"):
        args.append("--headless")
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + float(req.get("timeout", 90))
    while True:
        try:
            ctx = resolver.resolve(url)
            break
        except Exception:
            if proc.poll() is not None:
                raise RuntimeError("the spreadsheet program ended at start")
            if time.time() > deadline:
                raise RuntimeError("the spreadsheet program did not answer")
            time.sleep(0.25)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                       (prop("Hidden", bool(req.get("headless"))),))
    sheet = doc.Sheets.getByIndex(0)
    try:
        doc.CurrentController.Frame.Title = req["caption"]
    except Exception:
        pass
    a1 = sheet.getCellByPosition(0, 0)
    a1.VertJustify = 2  # centre
    a1.CharColor = int(req["color"])
    a1.CharHeight = float(req["size"])
    return {}

def title(req):
    sheet.getCellByPosition(0, 0).String = req["title"]
    headings = req["headings"]
    for c, h in enumerate(headings):
        sheet.getCellByPosition(c, 1).String = h
    columns = sheet.Columns
    for c, kind in enumerate(req["kinds"]):
        column = columns.getByIndex(c)
        if kind == "text":
            column.NumberFormat = number_format("@")
        elif kind == "datetime":
            column.NumberFormat = number_format("YYYY-MM-DD HH:MM:SS")
            column.Width = int(req["dateWidth"])
    return {}

def write(req):
    rows = req["rows"]
    if rows:
        width = max(len(r) for r in rows)
        data = tuple(tuple(r + [""] * (width - len(r))) for r in rows)
        first = int(req["row"])
        sheet.getCellRangeByPosition(0, first, width - 1, first + len(rows) - 1).setDataArray(data)
    return {}

def snapshot(req):
    # A hidden copy of the sheet, so that an abandoned write can put back what it covered.
    global backup
    release({})
    name = "~before-write"
    while doc.Sheets.hasByName(name):
        name += "~"
    doc.Sheets.copyByName(sheet.Name, name, doc.Sheets.Count)
    backup = doc.Sheets.getByName(name)
    backup.IsVisible = False
    return {}

def restore(req):
    # Rows row to last (from 0) as they were at the snapshot, formulas and formats with them.
    first, last = int(req["row"]), int(req["last"])
    if backup is not None and last >= first:
        cursor = backup.createCursor()
        cursor.gotoEndOfUsedArea(False)
        width = max(int(req["columns"]), cursor.RangeAddress.EndColumn + 1)
        source = backup.getCellRangeByPosition(0, first, width - 1, last).RangeAddress
        sheet.copyRange(sheet.getCellByPosition(0, first).CellAddress, source)
    return release({})

def release(req):
    global backup
    if backup is not None:
        doc.Sheets.removeByName(backup.Name)
        backup = None
    return {}

def read(req):
    # At most count rows from row on; "ended" once column 1 is empty or the used area is over, and
    # "last" the used area's last row, so that the caller can tell how far it has come.
    columns = int(req["columns"])
    first = int(req["row"])
    count = int(req.get("count", 1 << 20))
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    last = cursor.RangeAddress.EndRow
    if last < first or columns < 1 or count < 1:
        return {"rows": [], "ended": True, "last": last}
    end = min(last, first + count - 1)
    data = sheet.getCellRangeByPosition(0, first, columns - 1, end).getDataArray()
    rows = []
    for r in data:
        if r[0] == "":
            return {"rows": rows, "ended": True, "last": last}
        rows.append(list(r))
    return {"rows": rows, "ended": end >= last, "last": last}

def inspect(req):
    cell = sheet.getCellByPosition(int(req["col"]), int(req["row"]))
    column = sheet.Columns.getByIndex(int(req["col"]))
    code = doc.NumberFormats.getByKey(column.NumberFormat).FormatString
    return {"string": cell.String, "value": cell.Value, "color": cell.CharColor, "height": cell.CharHeight,
            "vert": int(cell.VertJustify), "format": code, "width": column.Width,
            "title": doc.CurrentController.Frame.Title, "sheets": doc.Sheets.Count}

def close(req):
    global doc, desktop, proc, backup
    try:
        doc.setModified(False)
        doc.close(True)
    except Exception:
        pass
    try:
        desktop.terminate()
    except Exception:
        pass
    if proc is not None:
        try:
            proc.wait(20)
        except Exception:
            proc.kill()
            proc.wait()
    doc = desktop = proc = backup = None
    return {}

answer(ok=True, hello=1)
ops = {"start": start, "title": title, "write": write, "snapshot": snapshot, "restore": restore,
       "release": release, "read": read, "inspect": inspect, "close": close}
for line in inp:
    line = line.strip()
    if not line:
        continue
    try:
        req = json.loads(line)
        result = ops[req["op"]](req)
        answer(ok=True, **result)
        if req["op"] == "close":
            break
    except Exception as e:
        # The user may have closed the program's window: then the link is gone. UNO exceptions are
        # named with their module ("com.sun.star.lang.DisposedException"); the office process may not
        # have been reaped yet when its bridge reports the end.
        gone = (proc is not None and proc.poll() is not None) or type(e).__name__.endswith("DisposedException")
        answer(ok=False, gone=gone, error="%s: %s" % (type(e).__name__, e))
if proc is not None:
    close({})
)PY");
}

}  // namespace sheets
