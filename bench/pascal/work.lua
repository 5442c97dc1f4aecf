-- The same program as work.pas.
local function fib(n)
  if n < 2 then return n else return fib(n - 1) + fib(n - 2) end
end

local function work()
  local sum = 0
  for i = 1, 33000000 do sum = (sum + i * 7) % 1000003 end
  local a = {}
  for i = 0, 99999 do a[i] = 0 end
  for j = 1, 220 do
    for i = 0, 99999 do a[i] = (a[i] + i) ~ j end
  end
  local s = ''
  for i = 1, 20000 do s = s .. string.char(65 + i % 26) end
  for i = 1, #s do
    if string.sub(s, i, i) == 'A' then sum = sum + 1 end
  end
  return sum + #s + a[500] + fib(32)
end

print(work())
