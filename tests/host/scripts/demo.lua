-- The demo form under test: its sections follow what can be created, its walk-through
-- steps work, and the log pane hears every event.
demo()
check(DateBox1 ~= nil and DateBox5 ~= nil, "the DateBox section has its five boxes")
for _, class in ipairs({ "CommandBox", "ProgressBox" }) do
    check((_G[class .. "1"] ~= nil) == creatable("Tavelo." .. class),
          "the " .. class .. " section is there exactly when the class can be created")
end
check(DateBox2.DateFormat == "dd mmmm yyyy hh:nn:ss", "the long pattern is on DateBox2")
check(DateBox3.DateFormat == "yyyy", "DateBox3 has a single field")
check(DateBox4.ValueDB == Null and DateBox4.Nullable, "DateBox4 is nullable and empty")
check(DateBox5.MinDate == Date(2024, 1, 1) and DateBox5.MaxDate == Date(2024, 12, 31),
      "DateBox5 has its limits")

click(DateBox1, 3)
keys("2512")
check(DateBox1.Value == Date(2024, 12, 25), "typing into DateBox1: " .. tostring(DateBox1.Value))
local log = events()
check(#log > 0 and log[#log]:find("^DateBox1%.") ~= nil, "its events are logged: " .. (log[#log] or ""))

if ProgressBox1 then
    local before = ProgressBox1.Value
    advance(1000)
    check(ProgressBox1.Value ~= before, "the timer moves the progress bars")
end
if CommandBox1 then
    check(CommandBox1.AlignPicture == 0 and CommandBox5.AlignPicture == 4,
          "the buttons show the five picture positions")
end

local shot = os.tmpname()
screenshot(shot)
local file = io.open(shot, "rb")
check(file and file:read(8) == "\137PNG\r\n\26\n", "the screenshot is a PNG")
if file then file:close() end
os.remove(shot)
