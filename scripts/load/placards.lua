-- wrk script for scripts/load-server.sh: POSTs rendering requests the way
-- the client sends them (query in the address, empty form body).
--   KIND=cached  cycles through PLACARDS jobs that the script warmed up
--   KIND=new     makes every request a placard never asked for before
local kind = os.getenv("KIND") or "cached"
local placards = tonumber(os.getenv("PLACARDS") or "20")
local template = os.getenv("TEMPLATE") or "1"
local run = os.getenv("RUN") or tostring(os.time())

local counter = 0
local thread_id = 0
local threads = 0

function setup(thread)
  thread:set("thread_id", threads)
  threads = threads + 1
end

local function target(first, second)
  -- "熊猫" then the numbers: percent-encoded UTF-8, as the client writes it
  return "/aosbegin.php?id=" .. template .. "&text1=%E7%86%8A%E7%8C%AB" .. first ..
         "&text2=" .. second .. "&text3=%E4%B8%BE%E7%89%8C&text4=&text5=undefined&rnd="
end

function request()
  counter = counter + 1
  local path
  if kind == "new" then
    path = target(run .. "-" .. thread_id, tostring(counter))
  else
    path = target("cached", tostring(counter % placards))
  end
  return wrk.format("POST", path, {["Content-Type"] = "application/x-www-form-urlencoded"}, "")
end
